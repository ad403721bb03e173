#pragma once

#include "kit/foundation/Value.h"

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

    // Nothing when the bytes are not a property list or nest deeper than maximumDepth.
    static std::optional<Value> parse(const std::string& bytes);
    // Nothing when the file cannot be read or its content does not parse.
    static std::optional<Value> readFile(const std::string& path);
    static std::string serialize(const Value& value, PropertyListFormat format);
    // Writes through a temporary file and a rename; false on failure.
    static bool writeFile(const std::string& path, const Value& value,
                          PropertyListFormat format = PropertyListFormat::XML);
};

} // namespace kit
