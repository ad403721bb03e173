/*
 * Measures how long speech takes to begin by hooking the synthesizer's playback observer and
 * turning the Qt event loop until it fires.
 */
#include "FirstSamples.h"

#include "kit/media/SpeechSynthesizer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <stdexcept>

namespace bench {

double secondsToFirstSamples(const std::function<void()>& start) {
    bool handedOver = false;
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(
        [&](const kit::SpeechSynthesizer::PlaybackReport&) { handedOver = true; });
    const auto begin = std::chrono::steady_clock::now();
    start();
    QElapsedTimer guard;
    guard.start();
    while (!handedOver && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // The observer refers to the local flag, so it is removed before the throw or the return ends
    // this frame.
    kit::SpeechSynthesizer::setPlaybackObserverForTesting(nullptr);
    if (!handedOver)
        throw std::runtime_error("no samples came: is the media module built?");
    return seconds;
}

} // namespace bench
