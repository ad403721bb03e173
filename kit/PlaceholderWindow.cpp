/*
 * Shows one centred label as the whole window and blocks in the event loop until the application
 * quits.
 */
#include "kit/PlaceholderWindow.h"

#include <QApplication>
#include <QLabel>

namespace kit {

int runPlaceholderWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("French Verbs"));
    label.setAlignment(Qt::AlignCenter);
    label.resize(900, 640);
    label.show();
    return app.exec();
}

} // namespace kit
