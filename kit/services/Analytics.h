#pragma once

#include "kit/foundation/Value.h"

#include <string>

namespace kit {

// A local usage-analytics client: events and user properties are appended as JSON
// lines to Library/Logs/analytics.jsonl; nothing is recorded while collection is off.
class Analytics {
public:
    static void logEvent(const std::string& name, const Dictionary& parameters = {});
    static void setUserProperty(const std::string& value, const std::string& name);
    static void setAnalyticsCollectionEnabled(bool enabled);
    static bool isCollectionEnabled();
    static std::string logFilePath();
};

} // namespace kit
