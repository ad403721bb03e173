/*
 * Keeps observers in one vector and calls the matching handlers directly from the posting call.
 * Adding hands out a token, removing erases by that token, and posting works from a copied list of
 * matches, so a handler may itself add, remove or post.
 */
#include "kit/foundation/NotificationCenter.h"

#include <algorithm>

namespace kit {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, Handler handler,
                                                          const void* sender) {
    Token token = nextToken_++;
    observers_.push_back({token, name, sender, std::make_shared<Handler>(std::move(handler))});
    return token;
}

void NotificationCenter::removeObserver(Token token) {
    std::erase_if(observers_, [token](const Observer& o) { return o.token == token; });
}

void NotificationCenter::post(const std::string& name, std::any object, std::optional<UserInfo> userInfo,
                              const void* sender) {
    Notification notification{name, std::move(object), sender, std::move(userInfo)};
    // Observers added or removed by a handler must not disturb this delivery: take a
    // snapshot, and skip those removed since.
    std::vector<std::pair<Token, std::shared_ptr<Handler>>> targets;
    for (const auto& o : observers_) {
        if (o.name == name && (!o.sender || o.sender == sender))
            targets.emplace_back(o.token, o.handler);
    }
    for (const auto& [token, handler] : targets) {
        // The live list is searched again before each call, since an earlier handler may have
        // removed this token. The shared pointer in the snapshot keeps a handler alive even when
        // it removes itself while running.
        bool stillRegistered = std::any_of(observers_.begin(), observers_.end(),
                                           [t = token](const Observer& o) { return o.token == t; });
        if (stillRegistered)
            (*handler)(notification);
    }
}

} // namespace kit
