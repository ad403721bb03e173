/*
 * Holds three sets of values: defaults, fetched and active. A fetch reads a property list into the
 * fetched set, which lookups do not see until activation copies it to the active set. Lookups try
 * the active set, then the defaults. The reading and copying happen during the call itself; only
 * the completions are posted to the main queue, so they run after the state has changed.
 */
#include "kit/services/RemoteConfig.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/URL.h"
#include "kit/foundation/UserDefaults.h"

namespace kit {

namespace {
constexpr const char* kDomain = "kit.remoteconfig";

// Where fetched values come from: the setting "remote_config_source" (a path or a file
// URL), else remote_config.plist in the container's Library folder.
std::string sourcePath() {
    // An empty setting counts as none. A file URL that cannot be parsed gives an empty path, which
    // makes the fetch fail rather than use the default file.
    if (auto setting = UserDefaults::standard().stringForKey("remote_config_source");
        setting && !setting->empty()) {
        if (setting->rfind("file:", 0) == 0) {
            auto url = URL::fromString(*setting);
            return url ? url->path() : "";
        }
        return *setting;
    }
    auto paths = FileManager::defaultManager().searchPathsForDirectory(SearchPathDirectory::Library);
    return paths.empty() ? "" : paths.front() + "/remote_config.plist";
}
} // namespace

RemoteConfig& RemoteConfig::remoteConfig() {
    static RemoteConfig config;
    return config;
}

void RemoteConfig::setDefaultsFromPlistFileName(const std::string& name) {
    // Cleared first, so that a missing or unusable file leaves no defaults rather than those of an
    // earlier call.
    defaults_.clear();
    auto path = Bundle::main().pathForResource(name, "plist");
    if (!path)
        return;
    auto root = PropertyList::readFile(*path);
    if (root && root->asDictionary())
        defaults_ = *root->asDictionary();
}

void RemoteConfig::fetchWithExpirationDuration(double seconds, FetchCompletion completion) {
    double now = Clock::now();
    // After a fetch at 1000 with a duration of 3600, a call at 4599 is still fresh and one at 4600
    // reads the source again.
    if (hasFetched_ && lastFetchTime_ >= 0 && now - lastFetchTime_ < seconds) {
        // Still fresh: the values fetched before stand.
        lastFetchStatus_ = RemoteConfigFetchStatus::Success;
        MainQueue::async([completion] {
            if (completion)
                completion(RemoteConfigFetchStatus::Success, std::nullopt);
        });
        return;
    }
    std::string path = sourcePath();
    std::optional<Value> root;
    if (!path.empty())
        root = PropertyList::readFile(path);
    if (!root || !root->asDictionary()) {
        Error error(kDomain, 8001, "The remote configuration could not be fetched from \"" + path + "\"");
        // The fetched values and their time stay as they were, so an earlier successful fetch can
        // still be activated.
        lastFetchStatus_ = RemoteConfigFetchStatus::Failure;
        MainQueue::async([completion, error] {
            if (completion)
                completion(RemoteConfigFetchStatus::Failure, error);
        });
        return;
    }
    fetched_ = *root->asDictionary();
    hasFetched_ = true;
    lastFetchTime_ = now;
    lastFetchStatus_ = RemoteConfigFetchStatus::Success;
    MainQueue::async([completion] {
        if (completion)
            completion(RemoteConfigFetchStatus::Success, std::nullopt);
    });
}

void RemoteConfig::activateWithCompletion(ActivateCompletion completion) {
    // Compared before the copy below, which would make the two equal. Without a successful fetch
    // nothing changes and the completion gets false.
    bool changed = hasFetched_ && !(Value(active_) == Value(fetched_));
    if (hasFetched_)
        active_ = fetched_;
    MainQueue::async([completion, changed] {
        if (completion)
            completion(changed, std::nullopt);
    });
}

// The first form that fits wins: text as it is, a boolean as "true" or "false", an integer in
// decimal. An active entry of another type is passed over, so the default under the same key can
// still answer. With neither, stringValue is empty.
RemoteConfigValue RemoteConfig::configValueForKey(const std::string& key) const {
    for (const Dictionary* source : {&active_, &defaults_}) {
        auto it = source->find(key);
        if (it == source->end())
            continue;
        if (auto* s = it->second.asString())
            return {*s};
        if (auto b = it->second.asBool())
            return {*b ? "true" : "false"};
        if (auto i = it->second.asInteger())
            return {std::to_string(*i)};
    }
    return {};
}

// Forgets the time of the last fetch as well, so the next fetch reads the source whatever its
// duration.
void RemoteConfig::resetForTesting() {
    *this = RemoteConfig();
}

} // namespace kit
