/*
 * Converts between Value trees and libplist node trees, and moves the encoded bytes to and from
 * files. Reading goes from readRegularFile to parse and then fromNode, and a failure at any step
 * gives nothing for the whole list. Writing goes from toNode through serialize to a temporary file
 * that is renamed over the target. The node trees live only inside parse and serialize, which free
 * them from the root; the results are copies that do not depend on them.
 */
#include "kit/foundation/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kit {

namespace {
// Seconds between 1970 and the property lists' reference date, 1 January 2001.
constexpr double kReferenceOffset = 978307200.0;

// Copies one node and, by recursion, what lies below it. A node type without a case here gives
// nothing, and that result passes up through each enclosing container, so a list is never returned
// with parts left out.
std::optional<Value> fromNode(plist_t node, int depth) {
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // The cast keeps the 64 bits as they are, so a number of 2^63 or more comes out negative.
        return Value(static_cast<std::int64_t>(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        char* s = nullptr;
        plist_get_string_val(node, &s);
        std::string text = s ? s : "";
        // libplist hands out an allocated copy of the string, which the caller must free.
        std::free(s);
        return Value(std::move(text));
    }
    case PLIST_DATA: {
        char* bytes = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &bytes, &length);
        Data data(bytes, bytes + length);
        std::free(bytes);
        return Value(std::move(data));
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The node counts from 2001: 1 second and 500000 microseconds become 978307201.5 seconds
        // since 1970.
        return Value(Date{sec + usec / 1e6 + kReferenceOffset});
    }
    case PLIST_ARRAY: {
        // Only containers test the depth, before they recurse. With the root at 1, 512 nested
        // containers pass and a 513th is refused, while a scalar inside the 512th still passes.
        if (depth > PropertyList::maximumDepth)
            return std::nullopt;
        Array array;
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            auto item = fromNode(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            array.push_back(std::move(*item));
        }
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        if (depth > PropertyList::maximumDepth)
            return std::nullopt;
        Dictionary dict;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // The iterator reports its end by leaving the item null, not by a return value.
            if (!item) {
                std::free(key);
                break;
            }
            auto value = fromNode(item, depth + 1);
            std::string k = key ? key : "";
            std::free(key);
            if (!value) {
                // The iterator is a separate allocation, so this early return must free it just as
                // the normal end does; the key was freed above.
                std::free(it);
                return std::nullopt;
            }
            dict.emplace(std::move(k), std::move(*value));
        }
        std::free(it);
        return Value(std::move(dict));
    }
    default:
        return std::nullopt;
    }
}

// Builds a new node that the caller owns. Appending a child to an array or dictionary node hands
// the child over, so freeing the root releases the whole tree.
plist_t toNode(const Value& value) {
    const auto& s = value.storage();
    if (auto* b = std::get_if<bool>(&s))
        return plist_new_bool(*b ? 1 : 0);
    if (auto* i = std::get_if<std::int64_t>(&s))
        return plist_new_uint(static_cast<uint64_t>(*i));
    if (auto* d = std::get_if<double>(&s))
        return plist_new_real(*d);
    if (auto* str = std::get_if<std::string>(&s))
        return plist_new_string(str->c_str());
    if (auto* data = std::get_if<Data>(&s))
        return plist_new_data(reinterpret_cast<const char*>(data->data()), data->size());
    if (auto* date = std::get_if<Date>(&s)) {
        double since = date->secondsSince1970 - kReferenceOffset;
        // Rounding down, not towards zero, keeps the microseconds from going negative: a quarter
        // second before the reference date is -0.25, stored as -1 second and 750000 microseconds.
        double whole = std::floor(since);
        return plist_new_date(static_cast<int32_t>(whole), static_cast<int32_t>((since - whole) * 1e6));
    }
    if (auto* array = value.asArray()) {
        plist_t node = plist_new_array();
        for (const auto& item : *array)
            plist_array_append_item(node, toNode(item));
        return node;
    }
    if (auto* dict = value.asDictionary()) {
        plist_t node = plist_new_dict();
        for (const auto& [key, item] : *dict)
            plist_dict_set_item(node, key.c_str(), toNode(item));
        return node;
    }
    // A null has no property-list form; an empty string stands in.
    return plist_new_string("");
}
} // namespace

std::optional<Value> PropertyList::parse(const std::string& bytes) {
    // The parser takes a 32-bit length, so longer input is turned away before the cast below could
    // cut it.
    if (bytes.empty() || bytes.size() > UINT32_MAX)
        return std::nullopt;
    plist_t root = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    if (!root)
        return std::nullopt;
    auto value = fromNode(root, 1);
    plist_free(root);
    return value;
}

namespace {
// The bytes of the regular file at `path`, or nothing. The open does not block (a FIFO
// with no writer would hold it for ever), and the type is checked on the opened file
// itself, so that nothing can be swapped in between.
std::optional<std::string> readRegularFile(const std::string& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> bytes;
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uint64_t>(info.st_size) <= limit) {
        // One byte more than the file's size is asked for, so that the end is seen in one
        // read; a file that grows meanwhile is read on up to the limit.
        std::string buffer(static_cast<std::size_t>(info.st_size) + 1, '\0');
        // A 10-byte file gets an 11-byte buffer: the first read returns 10, the next has one byte
        // of room left and returns 0, which ends the loop without a resize.
        std::size_t length = 0;
        for (;;) {
            if (length == buffer.size()) {
                // More bytes than the limit have arrived, so the file grew past it while being
                // read; bytes stays empty and the file counts as unreadable.
                if (length > limit)
                    break;
                // Doubling stops at limit + 1, the one extra byte that tells a file over the limit
                // from one exactly at it.
                buffer.resize(std::min(buffer.size() * 2, limit + 1));
            }
            ssize_t n = ::read(fd, buffer.data() + length, buffer.size() - length);
            // A signal interrupted the read before any data came; this is no failure, so the read
            // is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            if (n == 0) {
                // Only a seen end of file yields a result, with the spare room cut off. An empty
                // file gives an empty string, which parse then refuses.
                buffer.resize(length);
                bytes = std::move(buffer);
                break;
            }
            length += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return bytes;
}
} // namespace

std::optional<Value> PropertyList::readFile(const std::string& path) {
    auto bytes = readRegularFile(path, maximumFileSize);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

// The result is empty when the library produces no output, and writeFile takes that as failure.
// Each output buffer goes back through the free function that matches its format.
std::string PropertyList::serialize(const Value& value, PropertyListFormat format) {
    plist_t node = toNode(value);
    char* out = nullptr;
    uint32_t length = 0;
    std::string result;
    if (format == PropertyListFormat::XML) {
        plist_to_xml(node, &out, &length);
        if (out)
            result.assign(out, length);
        plist_to_xml_free(out);
    } else {
        plist_to_bin(node, &out, &length);
        if (out)
            result.assign(out, length);
        plist_to_bin_free(out);
    }
    plist_free(node);
    return result;
}

// The target is touched only by the final rename, so a failure before it leaves the old file as it
// was. Each failure after the temporary file is opened also removes that file.
bool PropertyList::writeFile(const std::string& path, const Value& value, PropertyListFormat format,
                             std::string* failure) {
    auto fail = [&](int code) {
        if (failure)
            *failure = std::strerror(code);
        return false;
    };
    std::string bytes = serialize(value, format);
    // No system call has failed here, so errno would mean nothing and a fixed code is given.
    if (bytes.empty())
        return fail(EINVAL);
    // The temporary file sits beside the target because a rename cannot cross file systems; the
    // process id keeps two running processes from sharing one name.
    std::string temporary = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail(errno);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Buffered bytes are forced out now so that a full disk shows in the test below; the
        // stream's destructor would report nothing.
        out.flush();
        if (!out) {
            // The code is saved first because removing the file may change errno.
            int code = errno;
            std::remove(temporary.c_str());
            return fail(code);
        }
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        std::remove(temporary.c_str());
        return fail(code);
    }
    return true;
}

} // namespace kit
