#include "kit/foundation/Unicode.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace kit {

namespace {
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return {bytes.constData(), std::size_t(bytes.size())};
}
} // namespace

std::string Unicode::uppercased(std::string_view text) {
    // QString's case mapping is the Unicode default one; QLocale's would follow the locale.
    return toUtf8(fromUtf8(text).toUpper());
}

std::string Unicode::precomposed(std::string_view text) {
    return toUtf8(fromUtf8(text).normalized(QString::NormalizationForm_C));
}

bool Unicode::precedesInCodePointOrder(std::string_view a, std::string_view b) {
    // Byte order of well-formed UTF-8 is the order of its scalar values.
    return precomposed(a) < precomposed(b);
}

std::size_t Unicode::graphemeClusterCount(std::string_view text) {
    const QString string = fromUtf8(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    std::size_t count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace kit
