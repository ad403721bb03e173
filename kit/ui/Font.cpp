/*
 * Builds a Qt font on the application's default, keeping its family.
 */
#include "kit/ui/Font.h"

#include <QApplication>
#include <QFont>

#include <cmath>

namespace kit {

QFont Font::toQFont() const {
    QFont font = QApplication::font();
    // Whole pixels, at least 1: 12.5 becomes 13.
    font.setPixelSize(std::max(1, int(std::lround(pointSize_))));
    font.setBold(bold_);
    return font;
}

} // namespace kit
