/*
 * Typed reading and comparison of a Value, whose variant holds exactly one type at a time. The
 * accessors test which type is held and convert nothing, except that asReal also takes integers.
 * Pointers they return lead into the value's own storage and last no longer than it does.
 */
#include "kit/foundation/Value.h"

namespace kit {

std::optional<bool> Value::asBool() const {
    if (auto* b = std::get_if<bool>(&storage_))
        return *b;
    return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const {
    if (auto* i = std::get_if<std::int64_t>(&storage_))
        return *i;
    return std::nullopt;
}

std::optional<double> Value::asReal() const {
    if (auto* d = std::get_if<double>(&storage_))
        return *d;
    if (auto* i = std::get_if<std::int64_t>(&storage_))
        return static_cast<double>(*i);
    return std::nullopt;
}

const std::string* Value::asString() const {
    return std::get_if<std::string>(&storage_);
}

const Array* Value::asArray() const {
    auto* a = std::get_if<std::shared_ptr<Array>>(&storage_);
    return a ? a->get() : nullptr;
}

const Dictionary* Value::asDictionary() const {
    auto* d = std::get_if<std::shared_ptr<Dictionary>>(&storage_);
    return d ? d->get() : nullptr;
}

const Value* Value::find(const std::string& key) const {
    const Dictionary* dict = asDictionary();
    if (!dict)
        return nullptr;
    // A key stored with a null Value still gives a pointer; only a missing key gives nullptr.
    auto it = dict->find(key);
    return it == dict->end() ? nullptr : &it->second;
}

// Types must match first, so integer 1 differs from real 1.0. Containers are then compared by
// content, because comparing the shared pointers would make two separate but equal arrays differ.
bool Value::operator==(const Value& other) const {
    if (storage_.index() != other.storage_.index())
        return false;
    if (auto* a = asArray())
        return *a == *other.asArray();
    if (auto* d = asDictionary())
        return *d == *other.asDictionary();
    return storage_ == other.storage_;
}

} // namespace kit
