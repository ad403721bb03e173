#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

// One running app per user and data folder. The instance is a lock file and a local socket beside it
// (in the temporary folder, unless the name is a path): the process that holds the lock
// is the one that runs and listens on the socket; any later launch hands its message (a
// quick action's type, or an empty one) to it and exits. The lock, not the socket,
// decides, so launches at the same moment cannot both take over a dead instance's socket.
class SingleInstance {
public:
    enum class Role {
        first,      // this process holds the lock: it runs, and listens next
        handedOver, // a running instance took the message: this process exits
        unanswered, // the lock's holder never answered within the time
    };

    // The instance name of the app for this user and data folder: each data folder has its
    // own instance, however its path is written (a hash of the canonical path names it).
    static std::string defaultName(const std::string& bundleIdentifier, const std::string& dataFolder);

    explicit SingleInstance(std::string name);
    ~SingleInstance();

    // Settles this process's role. While the lock is held elsewhere, the message is
    // offered to the holder until it listens, at most `timeoutMs`. Where no lock file can
    // be made, the socket alone decides, as it did before locks.
    Role claim(const std::string& message, int timeoutMs = 5000);
    // Starts listening (a socket left by a crashed holder is replaced); every message that
    // arrives goes to `handler` on the main thread. False when the socket cannot be made.
    bool listen(std::function<void(const std::string&)> handler);

    const std::string& socketPath() const { return socketPath_; }

private:
    enum class Lock { taken, heldElsewhere, unavailable };
    Lock takeLock();
    bool send(const std::string& message, int timeoutMs);

    std::string socketPath_;
    int lockFd_ = -1;
    bool locked_ = false;
    class Server;
    std::unique_ptr<Server> server_;
};

} // namespace kit
