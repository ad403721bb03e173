#pragma once

#include <optional>
#include <string>

namespace kit {

// A URL. File URLs keep their path byte for byte; `absoluteString` is the percent-encoded
// text form. Parsing and encoding are Qt's (QUrl), in strict mode.
class URL {
public:
    static URL fileURLWithPath(const std::string& path);
    // Parses URL text; nothing when it does not form a URL (empty, no scheme, bad escapes,
    // spaces or control characters).
    static std::optional<URL> fromString(const std::string& text);

    bool isFileURL() const { return scheme_ == "file"; }
    const std::string& scheme() const { return scheme_; }
    // The decoded path (for a file URL, the file-system path).
    const std::string& path() const { return path_; }
    std::string absoluteString() const;
    URL appendingPathComponent(const std::string& component) const;
    URL deletingLastPathComponent() const;

    bool operator==(const URL&) const = default;

private:
    static std::string percentEncodePath(const std::string& path);

    // The same URL with another (decoded) path.
    URL withPath(const std::string& path) const;

    std::string scheme_;
    std::string text_; // the whole URL, percent-encoded
    std::string path_; // decoded
};

} // namespace kit
