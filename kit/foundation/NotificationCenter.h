#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

using UserInfo = std::map<std::string, std::any>;

struct Notification {
    std::string name;
    // Who posted it (a screen) or the value it carries; empty when none.
    std::any object;
    // Identity of the poster when the object is a pointer; used for filtering.
    const void* sender = nullptr;
    // Absent when the poster gave none.
    std::optional<UserInfo> userInfo;

    // The userInfo value under `key` as a T, or nullptr.
    template <typename T> const T* info(const std::string& key) const {
        if (!userInfo)
            return nullptr;
        auto it = userInfo->find(key);
        return it == userInfo->end() ? nullptr : std::any_cast<T>(&it->second);
    }
};

// Synchronous notifications by name: observers run inside `post`, in registration order.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    // `sender` non-null: only posts from that poster are delivered.
    Token addObserver(const std::string& name, Handler handler, const void* sender = nullptr);
    void removeObserver(Token token);

    void post(const std::string& name, std::any object = {}, std::optional<UserInfo> userInfo = std::nullopt,
              const void* sender = nullptr);
    // A screen posting as itself: the object is the screen and the sender its address.
    template <typename T>
    void postFrom(const std::string& name, T* poster, std::optional<UserInfo> userInfo = std::nullopt) {
        post(name, std::any(poster), std::move(userInfo), poster);
    }

private:
    struct Observer {
        Token token;
        std::string name;
        const void* sender;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Observer> observers_;
    Token nextToken_ = 1;
};

} // namespace kit
