/*
 * Turns delays in seconds into Qt single-shot timers, rounded to whole milliseconds: 0.0004 gives
 * 0.
 */
#include "kit/foundation/MainQueue.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cmath>

namespace kit {

void MainQueue::asyncAfter(double seconds, std::function<void()> work) {
    int ms = seconds <= 0 ? 0 : static_cast<int>(std::lround(seconds * 1000));
    // With the application object as context, the work runs in that object's thread and is dropped
    // once it is destroyed.
    QTimer::singleShot(ms, QCoreApplication::instance(), [work = std::move(work)] { work(); });
}

void MainQueue::runFor(double seconds) {
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(std::lround(seconds * 1000)), &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kit
