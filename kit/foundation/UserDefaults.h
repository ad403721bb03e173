#pragma once

#include "kit/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace kit {

// The app's settings store: one typed value per key, kept as a property list in the
// container's Library/Preferences folder. Every change is written through atomically, except
// those left for the next turn of the main loop (`setIntegerWrittenLater`).
class UserDefaults {
public:
    static UserDefaults& standard();

    explicit UserDefaults(std::string filePath);
    // Writes what was left for later.
    ~UserDefaults();
    // Takes over the other store's file and values; what it left for later is written now.
    UserDefaults& operator=(UserDefaults&& other);

    // The stored object, or nothing.
    std::optional<Value> objectForKey(const std::string& key) const;
    // Bool accessor: a Bool gives its value, a number is true when non-zero, anything
    // else (absent, a string) is false.
    bool boolForKey(const std::string& key) const;
    // The stored object taken as a Bool: a stored Bool gives its value, anything else
    // (absent or another type) gives `defaultValue`.
    bool boolValue(const std::string& key, bool defaultValue) const;
    // String accessor: a string, or a stored number (a Bool as "1" or "0") as text;
    // otherwise nothing.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Number accessors: 0 when absent or not a number.
    std::int64_t integerForKey(const std::string& key) const;
    float floatForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;

    void set(const std::string& key, Value value);
    void setBool(const std::string& key, bool value) { set(key, Value(value)); }
    void setInteger(const std::string& key, std::int64_t value) { set(key, Value(value)); }
    void setDouble(const std::string& key, double value) { set(key, Value(value)); }
    void setString(const std::string& key, std::string value) { set(key, Value(std::move(value))); }
    // For a value that changes often and may be lost in a crash, such as a counter: readers see it
    // at once, the file gets it at the next turn of the main loop, in one write with every other
    // such change of that turn (or earlier, with any other change).
    void setIntegerWrittenLater(const std::string& key, std::int64_t value);
    void removeObjectForKey(const std::string& key);
    // Writes the store to disk; false when the write failed.
    bool synchronize();
    // Why the last write failed (the system's reason), or "" when it succeeded. The first
    // failure after a success is also said on the console.
    const std::string& lastWriteFailure() const { return lastWriteFailure_; }

    const std::string& filePath() const { return filePath_; }
    // Forgets everything (and the file): tests start from an empty store.
    void resetForTesting(const std::string& filePath);

private:
    void load();
    bool write() const;
    void reportWriteFailure(const std::string& failure) const;

    std::string filePath_;
    Dictionary values_;
    mutable std::string lastWriteFailure_;
    mutable bool writePending_ = false;
    // Held by the store, watched by the write it has left for later.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace kit
