#include "kit/foundation/JSONSerialization.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>

namespace kit {

namespace {
using Json = nlohmann::ordered_json;

// Nesting that a JSON text may have, as for property lists: deeper ones read as damaged
// rather than exhaust the stack while converted.
constexpr int kMaximumDepth = 512;

// Keys that are already distinct (a dictionary's) go in without a search of the members.
void append(Json& object, const std::string& key, Json value) {
    object.get_ref<Json::object_t&>().Container::emplace_back(key, std::move(value));
}

Json toJson(const Value& value) {
    const auto& s = value.storage();
    if (auto* b = std::get_if<bool>(&s))
        return *b;
    if (auto* i = std::get_if<std::int64_t>(&s))
        return *i;
    if (auto* d = std::get_if<double>(&s))
        return *d; // written as null when not finite
    if (auto* str = std::get_if<std::string>(&s))
        return *str;
    if (auto* date = std::get_if<Date>(&s))
        return date->secondsSince1970;
    if (auto* array = value.asArray()) {
        Json out = Json::array();
        auto& items = out.get_ref<Json::array_t&>();
        items.reserve(array->size());
        for (const auto& item : *array)
            items.push_back(toJson(item));
        return out;
    }
    if (auto* dict = value.asDictionary()) {
        Json out = Json::object();
        out.get_ref<Json::object_t&>().reserve(dict->size());
        for (const auto& [key, item] : *dict) // the map's order: keys sorted
            append(out, key, toJson(item));
        return out;
    }
    return nullptr; // null, and data, which JSON has no form for
}

// The text, or "" when a string in it is not UTF-8 (JSON text cannot hold it).
std::string dump(const Json& json) {
    try {
        return json.dump();
    } catch (const Json::type_error&) {
        return "";
    }
}

std::optional<Value> fromJson(const nlohmann::json& json, int depth) {
    switch (json.type()) {
    case nlohmann::json::value_t::null:
        return Value();
    case nlohmann::json::value_t::boolean:
        return Value(json.get<bool>());
    case nlohmann::json::value_t::number_integer:
        return Value(json.get<std::int64_t>());
    case nlohmann::json::value_t::number_unsigned: {
        auto u = json.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Value(static_cast<std::int64_t>(u));
        return Value(static_cast<double>(u));
    }
    case nlohmann::json::value_t::number_float:
        return Value(json.get<double>());
    case nlohmann::json::value_t::string:
        return Value(json.get<std::string>());
    case nlohmann::json::value_t::array: {
        if (depth > kMaximumDepth)
            return std::nullopt;
        Array array;
        array.reserve(json.size());
        for (const auto& item : json) {
            auto v = fromJson(item, depth + 1);
            if (!v)
                return std::nullopt;
            array.push_back(std::move(*v));
        }
        return Value(std::move(array));
    }
    case nlohmann::json::value_t::object: {
        if (depth > kMaximumDepth)
            return std::nullopt;
        Dictionary dict;
        for (const auto& [key, item] : json.items()) {
            auto v = fromJson(item, depth + 1);
            if (!v)
                return std::nullopt;
            dict.emplace(key, std::move(*v));
        }
        return Value(std::move(dict));
    }
    default:
        return std::nullopt;
    }
}
} // namespace

std::string JSONSerialization::stringWithValue(const Value& value) {
    return dump(toJson(value));
}

std::string JSONSerialization::orderedObject(const std::vector<std::pair<std::string, Value>>& members) {
    Json out = Json::object();
    out.get_ref<Json::object_t&>().reserve(members.size());
    for (const auto& [key, value] : members)
        append(out, key, toJson(value));
    return dump(out);
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
    return out << JSONSerialization::stringWithValue(value);
}

std::optional<Value> JSONSerialization::valueWithString(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded())
        return std::nullopt;
    return fromJson(json, 1);
}

} // namespace kit
