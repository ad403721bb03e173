/*
 * Appends events and user properties to a log file, one JSON object a line, while collection is
 * switched on. Both kinds of record go through one function, which checks the switch, finds the
 * path and writes. The switch lives in memory, is loaded from a property list at its first use,
 * and is written back when it is set.
 */
#include "kit/services/Analytics.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/PropertyList.h"

#include <fstream>

namespace kit {

namespace {
std::string logsPath(const std::string& file) {
    auto paths = FileManager::defaultManager().searchPathsForDirectory(SearchPathDirectory::Logs);
    return paths.empty() ? "" : paths.front() + "/" + file;
}

// The client keeps its own collection switch across launches, as a hosted client would.
std::string statePath() {
    return logsPath("analytics-state.plist");
}

// A missing or unreadable file, or an entry that is not a boolean, counts as on.
bool loadEnabled() {
    auto state = PropertyList::readFile(statePath());
    if (state) {
        if (auto* v = state->find("collection_enabled"); v && v->asBool())
            return *v->asBool();
    }
    return true;
}

bool& enabledFlag() {
    // Read from disk once, at the first call; from then on the flag in memory decides.
    static bool enabled = loadEnabled();
    return enabled;
}

void append(const std::vector<std::pair<std::string, Value>>& record) {
    if (!enabledFlag())
        return;
    std::string path = Analytics::logFilePath();
    if (path.empty())
        return;
    try {
        // The returned URL is not needed here; an exception means that the record is dropped
        // without reaching the caller.
        FileManager::defaultManager().urlForDirectory(SearchPathDirectory::Logs);
    } catch (...) {
        return;
    }
    std::ofstream out(path, std::ios::app);
    out << JSONSerialization::orderedObject(record) << "\n";
}
} // namespace

std::string Analytics::logFilePath() {
    return logsPath("analytics.jsonl");
}

void Analytics::logEvent(const std::string& name, const Dictionary& parameters) {
    append({{"time", Value(Clock::now())}, {"event", Value(name)}, {"parameters", Value(parameters)}});
}

void Analytics::setUserProperty(const std::string& value, const std::string& name) {
    append({{"time", Value(Clock::now())}, {"user_property", Value(name)}, {"value", Value(value)}});
}

void Analytics::setAnalyticsCollectionEnabled(bool enabled) {
    // Changed before anything is saved, so the new setting holds for this run even when the folder
    // cannot be had.
    enabledFlag() = enabled;
    try {
        FileManager::defaultManager().urlForDirectory(SearchPathDirectory::Logs);
    } catch (...) {
        return;
    }
    PropertyList::writeFile(statePath(), Value(Dictionary{{"collection_enabled", Value(enabled)}}));
}

bool Analytics::isCollectionEnabled() {
    return enabledFlag();
}

} // namespace kit
