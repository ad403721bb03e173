/*
 * Derives light or dark from the lightness of Qt's window colour: 0 to 127 is dark, 128 to 255
 * light.
 */
#include "kit/foundation/TraitCollection.h"

#include <QGuiApplication>
#include <QPalette>

namespace kit {

TraitCollection TraitCollection::current() {
    TraitCollection traits;
    QColor window = QGuiApplication::palette().color(QPalette::Window);
    traits.userInterfaceStyle =
        window.lightness() < 128 ? UserInterfaceStyle::dark : UserInterfaceStyle::light;
    return traits;
}

} // namespace kit
