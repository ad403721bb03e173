#include "kit/foundation/JSONSerialization.h"

#include "kit/foundation/Utf8.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace kit {

namespace {
void write(std::string& out, const Value& value);

void writeNumber(std::string& out, double d) {
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    out += buffer;
}

void write(std::string& out, const Value& value) {
    const auto& s = value.storage();
    if (value.isNull()) {
        out += "null";
    } else if (auto* b = std::get_if<bool>(&s)) {
        out += *b ? "true" : "false";
    } else if (auto* i = std::get_if<std::int64_t>(&s)) {
        out += std::to_string(*i);
    } else if (auto* d = std::get_if<double>(&s)) {
        writeNumber(out, *d);
    } else if (auto* str = std::get_if<std::string>(&s)) {
        out += JSONSerialization::quote(*str);
    } else if (auto* date = std::get_if<Date>(&s)) {
        writeNumber(out, date->secondsSince1970);
    } else if (value.isData()) {
        out += "null";
    } else if (auto* array = value.asArray()) {
        out += '[';
        bool first = true;
        for (const auto& item : *array) {
            if (!first)
                out += ',';
            first = false;
            write(out, item);
        }
        out += ']';
    } else if (auto* dict = value.asDictionary()) {
        out += '{';
        bool first = true;
        for (const auto& [key, item] : *dict) {
            if (!first)
                out += ',';
            first = false;
            out += JSONSerialization::quote(key);
            out += ':';
            write(out, item);
        }
        out += '}';
    }
}

class Reader {
public:
    explicit Reader(const std::string& text) : s_(text) {}

    std::optional<Value> document() {
        auto v = value();
        space();
        if (!v || i_ != s_.size())
            return std::nullopt;
        return v;
    }

private:
    void space() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\r' || s_[i_] == '\t'))
            ++i_;
    }

    bool literal(const char* word) {
        std::string w(word);
        if (s_.compare(i_, w.size(), w) != 0)
            return false;
        i_ += w.size();
        return true;
    }

    std::optional<std::string> string() {
        if (i_ >= s_.size() || s_[i_] != '"')
            return std::nullopt;
        ++i_;
        std::string out;
        while (i_ < s_.size() && s_[i_] != '"') {
            char c = s_[i_++];
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (i_ >= s_.size())
                return std::nullopt;
            char e = s_[i_++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'u': {
                if (i_ + 4 > s_.size())
                    return std::nullopt;
                unsigned code = static_cast<unsigned>(std::stoul(s_.substr(i_, 4), nullptr, 16));
                i_ += 4;
                if (code >= 0xD800 && code < 0xDC00 && s_.compare(i_, 2, "\\u") == 0 && i_ + 6 <= s_.size()) {
                    unsigned low = static_cast<unsigned>(std::stoul(s_.substr(i_ + 2, 4), nullptr, 16));
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    i_ += 6;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                out += e;
            }
        }
        if (i_ >= s_.size())
            return std::nullopt;
        ++i_;
        return out;
    }

    std::optional<Value> value() {
        space();
        if (i_ >= s_.size())
            return std::nullopt;
        char c = s_[i_];
        if (c == '{') {
            ++i_;
            Dictionary dict;
            space();
            if (i_ < s_.size() && s_[i_] == '}') {
                ++i_;
                return Value(std::move(dict));
            }
            for (;;) {
                space();
                auto key = string();
                space();
                if (!key || i_ >= s_.size() || s_[i_] != ':')
                    return std::nullopt;
                ++i_;
                auto v = value();
                if (!v)
                    return std::nullopt;
                dict[*key] = std::move(*v);
                space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == '}') {
                    ++i_;
                    return Value(std::move(dict));
                }
                return std::nullopt;
            }
        }
        if (c == '[') {
            ++i_;
            Array array;
            space();
            if (i_ < s_.size() && s_[i_] == ']') {
                ++i_;
                return Value(std::move(array));
            }
            for (;;) {
                auto v = value();
                if (!v)
                    return std::nullopt;
                array.push_back(std::move(*v));
                space();
                if (i_ < s_.size() && s_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (i_ < s_.size() && s_[i_] == ']') {
                    ++i_;
                    return Value(std::move(array));
                }
                return std::nullopt;
            }
        }
        if (c == '"') {
            auto str = string();
            if (!str)
                return std::nullopt;
            return Value(std::move(*str));
        }
        if (literal("true"))
            return Value(true);
        if (literal("false"))
            return Value(false);
        if (literal("null"))
            return Value();
        std::size_t start = i_;
        bool real = false;
        while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '-' ||
                                  s_[i_] == '+' || s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')) {
            if (s_[i_] == '.' || s_[i_] == 'e' || s_[i_] == 'E')
                real = true;
            ++i_;
        }
        if (start == i_)
            return std::nullopt;
        std::string number = s_.substr(start, i_ - start);
        try {
            if (real)
                return Value(std::stod(number));
            return Value(static_cast<std::int64_t>(std::stoll(number)));
        } catch (...) {
            return std::nullopt;
        }
    }

    const std::string& s_;
    std::size_t i_ = 0;
};
} // namespace

std::string JSONSerialization::quote(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    out += '"';
    return out;
}

std::string JSONSerialization::stringWithValue(const Value& value) {
    std::string out;
    write(out, value);
    return out;
}

std::string JSONSerialization::orderedObject(const std::vector<std::pair<std::string, Value>>& members) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : members) {
        if (!first)
            out += ',';
        first = false;
        out += quote(key);
        out += ':';
        write(out, value);
    }
    out += '}';
    return out;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
    return out << JSONSerialization::stringWithValue(value);
}

std::optional<Value> JSONSerialization::valueWithString(const std::string& text) {
    return Reader(text).document();
}

} // namespace kit
