#pragma once

#include "kit/foundation/Value.h"

#include <cstddef>
#include <optional>
#include <string>

namespace kit {

enum class PropertyListFormat { XML, Binary };

// Property lists in XML or binary form.
class PropertyList {
public:
    // Levels of nesting (arrays and dictionaries, the root included) that a property list
    // may have, far more than any real one; a deeper one is read as damaged, so that a
    // corrupt file cannot exhaust the stack.
    static constexpr int maximumDepth = 512;
    // Bytes a property-list file may have, far more than any real one: a larger file is
    // read as damaged rather than costing seconds and hundreds of megabytes at each launch.
    static constexpr std::size_t maximumFileSize = 16 * 1024 * 1024;

    // Nothing when the bytes are not a property list or nest deeper than maximumDepth.
    static std::optional<Value> parse(const std::string& bytes);
    // Nothing when the file cannot be read or its content does not parse. Only a regular
    // file of at most maximumFileSize bytes is read: a FIFO, a device (a link to /dev/zero)
    // or a folder at `path` is unreadable, never waited on or read without end.
    static std::optional<Value> readFile(const std::string& path);
    static std::string serialize(const Value& value, PropertyListFormat format);
    // Writes through a temporary file and a rename; false on failure, with the system's
    // reason in `failure` when given.
    static bool writeFile(const std::string& path, const Value& value,
                          PropertyListFormat format = PropertyListFormat::XML,
                          std::string* failure = nullptr);
};

} // namespace kit
