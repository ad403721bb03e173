/*
 * Reads the analytics client's log back as pairs of event name and parameters, one JSON record to
 * a line, and deletes that log so that a test can start from nothing.
 */
#include "support/AnalyticsLog.h"

#include "kit/foundation/JSONSerialization.h"
#include "kit/services/Analytics.h"

#include <filesystem>
#include <fstream>

namespace test {

std::vector<std::pair<std::string, kit::Dictionary>> analyticsEvents() {
    std::vector<std::pair<std::string, kit::Dictionary>> events;
    std::ifstream in(kit::Analytics::logFilePath());
    for (std::string line; std::getline(in, line);) {
        auto record = kit::JSONSerialization::valueWithString(line);
        auto* name = record ? record->find("event") : nullptr;
        auto* parameters = record ? record->find("parameters") : nullptr;
        // A line that does not parse, or whose event is not a string, is passed over. A record
        // without a dictionary of parameters still counts, with an empty one.
        if (name && name->asString())
            events.emplace_back(*name->asString(), parameters && parameters->asDictionary()
                                                       ? *parameters->asDictionary()
                                                       : kit::Dictionary{});
    }
    return events;
}

void clearAnalyticsEvents() {
    // The overload with an error code does not throw when the removal fails.
    std::error_code ignored;
    std::filesystem::remove(kit::Analytics::logFilePath(), ignored);
}

} // namespace test
