#pragma once

// The yardsticks' window: a plain Qt window that quits once its first frame has been painted,
// as the app does when asked to for a launch measurement.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

class FirstFrameWindow : public QWidget {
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
