/*
 * Polls a condition between event-loop slices of up to 10 ms and tests it once more at the end.
 */
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace test {

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace test
