// The yardstick for the app's launch: a plain Qt window of the app's size that quits once its
// first frame has been painted, as the app does when asked to for a launch measurement.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

namespace {
class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (painted_)
            return;
        painted_ = true;
        // As the app does: the standard output ends with the first frame.
        QTimer::singleShot(0, qApp, [] {
            if (int null = ::open("/dev/null", O_WRONLY); null >= 0) {
                ::dup2(null, STDOUT_FILENO);
                ::close(null);
            }
            QCoreApplication::quit();
        });
    }

private:
    bool painted_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(1100, 720);
    window.show();
    return app.exec();
}
