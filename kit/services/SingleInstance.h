#pragma once

#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace kit {

// One running app per user: the first launch listens on a local socket; later launches hand
// their message (a quick action's type, or an empty one) to it and exit.
class SingleInstance {
public:
    // The user's socket name for the app.
    static std::string defaultName(const std::string& bundleIdentifier);

    explicit SingleInstance(std::string name);
    ~SingleInstance();

    // True when a running instance took the message (this process should exit).
    bool sendToRunningInstance(const std::string& message, int timeoutMs = 500);
    // Starts listening; every message that arrives goes to `handler` on the main thread.
    bool listen(std::function<void(const std::string&)> handler);

private:
    std::string name_;
    std::unique_ptr<QLocalServer> server_;
};

} // namespace kit
