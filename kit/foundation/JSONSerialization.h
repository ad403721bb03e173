#pragma once

#include "kit/foundation/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {

// JSON text from and to values. Dictionaries are written with their keys sorted;
// `orderedObject` writes members in the order given. Dates are written as seconds since
// 1970, data and numbers that are not finite as null. JSON text is UTF-8: a value holding a
// string that is not gives "" as its text.
class JSONSerialization {
public:
    static std::string stringWithValue(const Value& value);
    static std::string orderedObject(const std::vector<std::pair<std::string, Value>>& members);
    static std::optional<Value> valueWithString(const std::string& text);
};

} // namespace kit
