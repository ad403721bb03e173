#include "kit/foundation/CharacterCount.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace kit {

std::size_t characterCount(std::string_view utf8) {
    if (utf8.empty())
        return 0;
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    std::size_t count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace kit
