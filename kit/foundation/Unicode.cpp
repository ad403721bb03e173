/*
 * Most operations convert UTF-8 to a QString, let Qt apply the Unicode rules and return UTF-8 or a
 * count. isWellFormed works on the raw bytes instead, because the conversion would replace the
 * very errors it looks for.
 */
#include "kit/foundation/Unicode.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <cstdint>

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

// Both sides are composed first, so the two spellings of "é" are equal and neither precedes the
// other.
bool Unicode::precedesInCodePointOrder(std::string_view a, std::string_view b) {
    // Byte order of well-formed UTF-8 is the order of its scalar values.
    return precomposed(a) < precomposed(b);
}

std::size_t Unicode::graphemeClusterCount(std::string_view text) {
    const QString string = fromUtf8(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
    std::size_t count = 0;
    // Each positive position closes one cluster; past the last one the finder returns -1, so empty
    // text counts 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool Unicode::isWellFormed(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::size_t extra;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The high bits of the lead byte tell how many continuation bytes follow, and its
        // remaining bits begin the code. A continuation byte in this place, or 0xF8 and above, is
        // refused.
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the sequence's last byte, so text cut off in mid-character
        // stops here, before anything past the end is read.
        if (i + extra >= n)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // A code below the smallest for its length is overlong: C0 80 decodes to 0, under the 0x80
        // that two bytes require.
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

} // namespace kit
