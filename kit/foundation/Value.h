#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace kit {

class Value;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value>;
using Data = std::vector<std::uint8_t>;

// A point in time, in seconds since 1 January 1970 UTC.
struct Date {
    double secondsSince1970 = 0;
    bool operator==(const Date&) const = default;
};

// A typed value as property lists, user defaults and JSON hold them. A Bool is its
// own type: it is never confused with a number or a string.
class Value {
public:
    using Storage = std::variant<std::monostate, bool, std::int64_t, double, std::string, Data, Date,
                                 std::shared_ptr<Array>, std::shared_ptr<Dictionary>>;

    Value() = default;
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(static_cast<std::int64_t>(i)) {}
    Value(std::int64_t i) : storage_(i) {}
    Value(double d) : storage_(d) {}
    Value(const char* s) : storage_(std::string(s)) {}
    Value(std::string s) : storage_(std::move(s)) {}
    Value(Data d) : storage_(std::move(d)) {}
    Value(Date d) : storage_(d) {}
    Value(Array a) : storage_(std::make_shared<Array>(std::move(a))) {}
    Value(Dictionary d) : storage_(std::make_shared<Dictionary>(std::move(d))) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(storage_); }
    bool isInteger() const { return std::holds_alternative<std::int64_t>(storage_); }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isArray() const { return std::holds_alternative<std::shared_ptr<Array>>(storage_); }

    // Strict accessors: a value of another type gives nothing.
    std::optional<bool> asBool() const;
    std::optional<std::int64_t> asInteger() const;
    std::optional<double> asReal() const; // integers widen
    const std::string* asString() const;
    const Array* asArray() const;
    const Dictionary* asDictionary() const;

    // Member of a dictionary value, or nullptr.
    const Value* find(const std::string& key) const;

    const Storage& storage() const { return storage_; }
    bool operator==(const Value& other) const;

private:
    bool isReal() const { return std::holds_alternative<double>(storage_); }

    Storage storage_;
};

// JSON-like text, for diagnostics and test output.
std::ostream& operator<<(std::ostream& out, const Value& value);

} // namespace kit
