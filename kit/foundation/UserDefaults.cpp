/*
 * Keeps settings in an in-memory dictionary and mirrors it to one property-list file. The
 * constructor loads the file, the getters read the dictionary and convert between stored types,
 * and set and removeObjectForKey write the whole store at once. setIntegerWrittenLater instead
 * leaves one write to the event loop and marks it in writePending_; write clears that mark, and
 * the destructor and move assignment carry out what is still due. A failed write leaves the values
 * in memory.
 */
#include "kit/foundation/UserDefaults.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/PropertyList.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace kit {

namespace {
std::string defaultFilePath() {
    auto paths = FileManager::defaultManager().searchPathsForDirectory(SearchPathDirectory::Preferences);
    // With no preferences folder the path is empty, and the store then lives in memory only: load
    // and write both return early.
    if (paths.empty())
        return "";
    return paths.front() + "/" + Bundle::main().bundleIdentifier() + ".plist";
}

// The caller must have checked isNumber, since the real value is dereferenced without a test. The
// stream prints 0.5 as "0.5", where std::to_string would give "0.500000".
std::string numberText(const Value& value) {
    if (auto i = value.asInteger())
        return std::to_string(*i);
    std::ostringstream out;
    out << *value.asReal();
    return out.str();
}
} // namespace

UserDefaults& UserDefaults::standard() {
    static UserDefaults defaults(defaultFilePath());
    return defaults;
}

UserDefaults::UserDefaults(std::string filePath) : filePath_(std::move(filePath)) {
    load();
}

UserDefaults::~UserDefaults() {
    // The queued work will find this store gone and do nothing, so a write still due must happen
    // here.
    if (writePending_)
        write();
}

UserDefaults& UserDefaults::operator=(UserDefaults&& other) {
    // Each store keeps its own token: a write left for later belongs to the store that left it,
    // so this store's own goes out before its values are replaced, as at its destruction.
    if (writePending_)
        write();
    filePath_ = std::move(other.filePath_);
    values_ = std::move(other.values_);
    lastWriteFailure_ = std::move(other.lastWriteFailure_);
    writePending_ = false;
    // The write due in the other store is done now, to the path just taken over. Clearing its flag
    // makes its queued work a no-op.
    if (other.writePending_) {
        other.writePending_ = false;
        write();
    }
    return *this;
}

void UserDefaults::load() {
    values_.clear();
    // A missing file is the normal first start, not damage, so it must not reach the set-aside
    // step below.
    if (filePath_.empty() || !std::filesystem::exists(filePath_))
        return;
    auto root = PropertyList::readFile(filePath_);
    if (root && root->asDictionary()) {
        values_ = *root->asDictionary();
        return;
    }
    // A damaged store must not stop the app: keep it aside for inspection and start afresh.
    std::string aside = filePath_ + ".corrupt";
    std::error_code ec;
    std::filesystem::rename(filePath_, aside, ec);
    std::cout << "Settings file " << filePath_ << " could not be read; moved to " << aside << std::endl;
}

bool UserDefaults::write() const {
    writePending_ = false; // the whole store goes out: a write left for later has nothing left
    if (filePath_.empty())
        return false;
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing, writeFile fails and gives
    // the reason.
    std::filesystem::create_directories(std::filesystem::path(filePath_).parent_path(), ec);
    std::string failure;
    if (PropertyList::writeFile(filePath_, Value(values_), PropertyListFormat::XML, &failure)) {
        // Forgetting the old failure lets a later one be reported again.
        lastWriteFailure_.clear();
        return true;
    }
    reportWriteFailure(failure);
    return false;
}

void UserDefaults::reportWriteFailure(const std::string& failure) const {
    // Said once, not at every change: the values stay in memory, and the app runs on with them.
    bool reported = !lastWriteFailure_.empty();
    // The text doubles as the "already reported" flag, so it must not be empty even when no reason
    // was given.
    lastWriteFailure_ = failure.empty() ? "unknown error" : failure;
    if (!reported)
        std::cout << "Settings could not be saved to " << filePath_ << ": " << lastWriteFailure_
                  << "; changes last until the app quits." << std::endl;
}

std::optional<Value> UserDefaults::objectForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return false;
    if (auto b = value->asBool())
        return *b;
    if (auto d = value->asReal())
        return *d != 0;
    return false;
}

// Unlike boolForKey, this has no numeric step: a value that asBool does not accept gives the
// default, just as a missing key does.
bool UserDefaults::boolValue(const std::string& key, bool defaultValue) const {
    auto value = objectForKey(key);
    if (value) {
        if (auto b = value->asBool())
            return *b;
    }
    return defaultValue;
}

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return std::nullopt;
    if (auto* s = value->asString())
        return *s;
    if (value->isNumber())
        return numberText(*value);
    // A Bool is a number to the platform: it reads back as "1" or "0".
    if (auto b = value->asBool())
        return std::string(*b ? "1" : "0");
    return std::nullopt;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return 0;
    // The integer is tried before the real because a double holds whole numbers exactly only up to
    // 2^53; 9007199254740993 would come back as 9007199254740992.
    if (auto i = value->asInteger())
        return *i;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto d = value->asReal())
        return static_cast<std::int64_t>(*d);
    if (auto b = value->asBool())
        return *b ? 1 : 0;
    return 0;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (!value)
        return 0;
    if (auto d = value->asReal())
        return *d;
    if (auto b = value->asBool())
        return *b ? 1 : 0;
    return 0;
}

float UserDefaults::floatForKey(const std::string& key) const {
    return static_cast<float>(doubleForKey(key));
}

void UserDefaults::set(const std::string& key, Value value) {
    // Null means removal, because a property list has no null and would store an empty string in
    // its place.
    if (value.isNull()) {
        removeObjectForKey(key);
        return;
    }
    values_[key] = std::move(value);
    write();
}

// Calls that follow before the loop turns change only the value, so ten updates in a row cost one
// write. The new value is visible to the getters at once.
void UserDefaults::setIntegerWrittenLater(const std::string& key, std::int64_t value) {
    values_[key] = Value(value);
    if (writePending_)
        return;
    writePending_ = true;
    MainQueue::async([this, alive = std::weak_ptr<int>(alive_)] {
        // The token is tested before any member is read, as the store may be destroyed by now. The
        // flag is tested too, because a set in between has already written everything.
        if (alive.lock() && writePending_)
            write();
    });
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    // Removing a key that is not there changes nothing and costs no write.
    if (values_.erase(key))
        write();
}

bool UserDefaults::synchronize() {
    return write();
}

void UserDefaults::resetForTesting(const std::string& filePath) {
    std::error_code ec;
    std::filesystem::remove(filePath, ec);
    filePath_ = filePath;
    values_.clear();
    lastWriteFailure_.clear();
    // A write still due is dropped, so queued work cannot create the file just removed.
    writePending_ = false;
}

} // namespace kit
