#pragma once

#include <optional>
#include <string>

namespace kit {

// A URL. File URLs keep their path; `absoluteString` is the percent-encoded text form.
class URL {
public:
    static URL fileURLWithPath(const std::string& path);
    // Parses URL text; nothing when it does not form a URL (empty, no scheme, bad escapes).
    static std::optional<URL> fromString(const std::string& text);

    bool isFileURL() const { return scheme_ == "file"; }
    const std::string& scheme() const { return scheme_; }
    // The decoded path (for a file URL, the file-system path).
    const std::string& path() const { return path_; }
    std::string absoluteString() const;
    std::string lastPathComponent() const;
    URL appendingPathComponent(const std::string& component) const;
    URL deletingLastPathComponent() const;

    bool operator==(const URL&) const = default;

    static std::string percentEncodePath(const std::string& path);
    // Decodes %XX escapes; nothing when an escape is malformed.
    static std::optional<std::string> percentDecode(const std::string& text);

private:
    std::string scheme_;
    std::string rest_; // everything after "scheme:" for non-file URLs, as given
    std::string path_;
};

} // namespace kit
