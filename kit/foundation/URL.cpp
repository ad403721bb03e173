/*
 * Builds URLs from paths or text and derives new ones by replacing the path. The decoded path and
 * the encoded text are stored side by side, so withPath sets both together. File URLs are encoded
 * straight from their bytes, while other schemes go through QUrl.
 */
#include "kit/foundation/URL.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cctype>

namespace kit {

namespace {
// The characters a path keeps as they are, besides letters, digits and "-._~".
const QByteArray kPathCharacters = "/!$&'()*+,;=:@";

// The bytes of a URL's percent-encoded part (plain ASCII), decoded.
std::string decoded(const QString& encoded) {
    // Decoding to bytes and not to a QString keeps a sequence such as %FF, which is not valid
    // UTF-8, as the single byte 0xFF.
    return QByteArray::fromPercentEncoding(encoded.toLatin1()).toStdString();
}
} // namespace

std::string URL::percentEncodePath(const std::string& path) {
    return QByteArray::fromStdString(path).toPercentEncoding(kPathCharacters).toStdString();
}

URL URL::fileURLWithPath(const std::string& path) {
    URL url;
    url.scheme_ = "file";
    url.path_ = path;
    // Encoded from the bytes themselves, so that any file name comes back exactly.
    url.text_ = "file://" + percentEncodePath(path);
    return url;
}

std::optional<URL> URL::fromString(const std::string& text) {
    QUrl parsed(QString::fromStdString(text), QUrl::StrictMode);
    // QUrl also accepts relative references, so "docs/a.txt" would count as valid without the
    // scheme test.
    if (text.empty() || !parsed.isValid() || parsed.scheme().isEmpty())
        return std::nullopt;
    if (parsed.scheme() == QStringLiteral("file"))
        return fileURLWithPath(decoded(parsed.path(QUrl::FullyEncoded)));
    URL url;
    url.scheme_ = parsed.scheme().toStdString();
    url.path_ = decoded(parsed.path(QUrl::FullyEncoded));
    url.text_ = parsed.toString(QUrl::FullyEncoded).toStdString();
    return url;
}

std::string URL::absoluteString() const {
    return text_;
}

URL URL::withPath(const std::string& path) const {
    if (isFileURL())
        return fileURLWithPath(path);
    QUrl url(QString::fromStdString(text_), QUrl::StrictMode);
    // The path goes in already encoded, so a literal percent sign arrives as %25 and is not read
    // as an escape. The query and fragment stay.
    url.setPath(QString::fromStdString(percentEncodePath(path)), QUrl::StrictMode);
    URL result = *this;
    result.path_ = path;
    result.text_ = url.toString(QUrl::FullyEncoded).toStdString();
    return result;
}

URL URL::appendingPathComponent(const std::string& component) const {
    std::string p = path_;
    if (!p.empty() && p.back() != '/')
        p.push_back('/');
    return withPath(p + component);
}

// Trailing slashes are dropped first, so "/a/b/" gives "/a". "/a" and "/" both give "/", and "a"
// gives an empty path.
URL URL::deletingLastPathComponent() const {
    std::string p = path_;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    auto slash = p.rfind('/');
    return withPath(slash == std::string::npos ? "" : (slash == 0 ? "/" : p.substr(0, slash)));
}

} // namespace kit
