#pragma once

#include "kit/foundation/Value.h"

#include <optional>
#include <string>

namespace kit {

enum class PropertyListFormat { XML, Binary };

// Property lists in XML or binary form.
class PropertyList {
public:
    static std::optional<Value> parse(const std::string& bytes);
    static std::optional<Value> readFile(const std::string& path);
    static std::string serialize(const Value& value, PropertyListFormat format);
    // Writes through a temporary file and a rename; false on failure.
    static bool writeFile(const std::string& path, const Value& value,
                          PropertyListFormat format = PropertyListFormat::XML);
};

} // namespace kit
