#pragma once

#include "kit/foundation/Error.h"
#include "kit/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace kit {

struct RemoteConfigSettings {
    double minimumFetchInterval = 43200;
    double fetchTimeout = 60;
};

enum class RemoteConfigFetchStatus { NoFetchYet, Success, Failure };

struct RemoteConfigValue {
    std::optional<std::string> stringValue;
};

// A local remote-configuration client. Defaults come from a property list of the app
// package; a fetch reads the source named by the setting "remote_config_source" (a file
// path or file URL; default Library/remote_config.plist in the container), honouring
// the expiry; values become active on `activate`. Completions run on the main queue.
class RemoteConfig {
public:
    using FetchCompletion = std::function<void(RemoteConfigFetchStatus, std::optional<Error>)>;
    using ActivateCompletion = std::function<void(bool changed, std::optional<Error>)>;

    static RemoteConfig& remoteConfig();

    void setConfigSettings(const RemoteConfigSettings& settings) { settings_ = settings; }
    void setDefaultsFromPlistFileName(const std::string& name);
    void fetchWithExpirationDuration(double seconds, FetchCompletion completion);
    void activateWithCompletion(ActivateCompletion completion);
    RemoteConfigValue configValueForKey(const std::string& key) const;
    // How the last fetch ended; NoFetchYet before the first one.
    RemoteConfigFetchStatus lastFetchStatus() const { return lastFetchStatus_; }

    void resetForTesting();

private:
    RemoteConfigSettings settings_;
    Dictionary defaults_;
    Dictionary fetched_;
    Dictionary active_;
    bool hasFetched_ = false;
    double lastFetchTime_ = -1;
    RemoteConfigFetchStatus lastFetchStatus_ = RemoteConfigFetchStatus::NoFetchYet;
};

} // namespace kit
