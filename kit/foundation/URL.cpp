#include "kit/foundation/URL.h"

#include <cctype>

namespace kit {

namespace {
bool isUnreservedPathChar(unsigned char c) {
    return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == '!' ||
           c == '$' || c == '&' || c == '\'' || c == '(' || c == ')' || c == '*' || c == '+' || c == ',' ||
           c == ';' || c == '=' || c == ':' || c == '@';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::string URL::percentEncodePath(const std::string& path) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        if (isUnreservedPathChar(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::optional<std::string> URL::percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int hi = hexValue(text[i + 1]);
        int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
    }
    return out;
}

URL URL::fileURLWithPath(const std::string& path) {
    URL url;
    url.scheme_ = "file";
    url.path_ = path;
    return url;
}

std::optional<URL> URL::fromString(const std::string& text) {
    auto colon = text.find(':');
    if (text.empty() || colon == std::string::npos || colon == 0)
        return std::nullopt;
    std::string scheme = text.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(scheme[0])))
        return std::nullopt;
    for (unsigned char c : scheme) {
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.'))
            return std::nullopt;
    }
    for (unsigned char c : text) {
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
    }
    URL url;
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    url.scheme_ = scheme;
    url.rest_ = text.substr(colon + 1);
    std::string pathPart = url.rest_;
    if (pathPart.rfind("//", 0) == 0) {
        auto slash = pathPart.find('/', 2);
        pathPart = slash == std::string::npos ? "" : pathPart.substr(slash);
    }
    auto cut = pathPart.find_first_of("?#");
    if (cut != std::string::npos)
        pathPart = pathPart.substr(0, cut);
    auto decoded = percentDecode(pathPart);
    if (!decoded)
        return std::nullopt;
    url.path_ = *decoded;
    return url;
}

std::string URL::absoluteString() const {
    if (isFileURL())
        return "file://" + percentEncodePath(path_);
    return scheme_ + ":" + rest_;
}

std::string URL::lastPathComponent() const {
    std::string p = path_;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

URL URL::appendingPathComponent(const std::string& component) const {
    URL url = *this;
    std::string p = path_;
    if (!p.empty() && p.back() != '/')
        p.push_back('/');
    p += component;
    url.path_ = p;
    if (!isFileURL())
        url.rest_ = rest_ + (rest_.empty() || rest_.back() == '/' ? "" : "/") + percentEncodePath(component);
    return url;
}

URL URL::deletingLastPathComponent() const {
    URL url = *this;
    std::string p = path_;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    auto slash = p.rfind('/');
    url.path_ = slash == std::string::npos ? "" : (slash == 0 ? "/" : p.substr(0, slash));
    return url;
}

} // namespace kit
