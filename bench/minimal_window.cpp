// The yardstick for the app's launch: a plain Qt window of the app's size that quits once its
// first frame has been painted, as the app does when asked to for a launch measurement.
#include "FirstFrameWindow.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    FirstFrameWindow window;
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
