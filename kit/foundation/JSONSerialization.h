#pragma once

#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// JSON text from and to values. Dictionaries are written with their keys sorted;
// `orderedObject` writes members in the order given.
class JSONSerialization {
public:
    static std::string stringWithValue(const Value& value);
    static std::string orderedObject(const std::vector<std::pair<std::string, Value>>& members);
    static std::optional<Value> valueWithString(const std::string& text);
    static std::string quote(const std::string& text);
};

} // namespace kit
