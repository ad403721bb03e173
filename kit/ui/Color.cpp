/*
 * Looks up colours by name in a JSON table from the app's resources and converts colours to and
 * from Qt's own type. The first lookup reads the file into a function-local static map, and later
 * lookups search that map without touching the file. A lookup that names no appearance reads the
 * application palette on each call, so its answer follows a palette change.
 */
#include "kit/ui/Color.h"

#include "kit/foundation/Bundle.h"

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPalette>

#include <map>

namespace kit {

namespace {

struct NamedColor {
    Color light;
    Color dark;
};

// Accepts whatever QColor parses; with eight hex digits alpha comes first, so #80FF0000 is red at
// about half opacity.
std::optional<Color> parseHex(const QString& text) {
    QColor c(text);
    if (!c.isValid())
        return std::nullopt;
    return Color::fromQColor(c);
}

// The colour table is read once; a missing or broken file leaves it empty.
const std::map<std::string, NamedColor>& colorTable() {
    static const std::map<std::string, NamedColor> table = [] {
        std::map<std::string, NamedColor> result;
        QFile file(QString::fromStdString(Bundle::main().resourcePath() + "/Colors.json"));
        if (!file.open(QIODevice::ReadOnly))
            return result;
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            const QJsonObject entry = it.value().toObject();
            auto light = parseHex(entry.value(QStringLiteral("light")).toString());
            if (!light)
                continue;
            // A missing or unreadable dark value takes the light one, while an entry without a
            // readable light value is skipped whole.
            auto dark = parseHex(entry.value(QStringLiteral("dark")).toString());
            result[it.key().toStdString()] = {*light, dark.value_or(*light)};
        }
        return result;
    }();
    return table;
}

bool darkAppearance() {
    // Without an application object there is no palette to ask, so the light variant is chosen.
    if (!qGuiApp)
        return false;
    // Lightness runs from 0 to 255: a window colour at 127 counts as dark, at 128 as light.
    return qGuiApp->palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

std::optional<Color> Color::named(const std::string& name) {
    return named(name, darkAppearance());
}

std::optional<Color> Color::named(const std::string& name, bool dark) {
    const auto& table = colorTable();
    auto it = table.find(name);
    if (it == table.end())
        return std::nullopt;
    return dark ? it->second.dark : it->second.light;
}

QColor Color::toQColor() const {
    return QColor::fromRgbF(float(red_), float(green_), float(blue_), float(alpha_));
}

Color Color::fromQColor(const QColor& c) {
    return {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
}

} // namespace kit
