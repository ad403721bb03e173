#pragma once

#include "kit/media/detail/MediaBackend.h"
#include "kit/media/detail/backend/SamplesThenSilence.h"

#include <QAudioDevice>
#include <QAudioSink>

#include <memory>

namespace kit {

// Samples to a Qt Multimedia audio sink, which reads them, then silence, until it is stopped.
class QtAudioOutput : public AudioOutput {
public:
    explicit QtAudioOutput(QAudioDevice device) : device_(std::move(device)) {}
    ~QtAudioOutput() override;

    bool start(std::shared_ptr<const Samples> samples, int sampleRate) override;
    std::optional<std::int64_t> playedSamples() override;
    void stop() override;

    // A short buffer keeps what the device has taken close to what is heard.
    static constexpr qint64 bufferMicroseconds = 100000;

private:
    QAudioDevice device_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<SamplesThenSilence> source_;
    int sampleRate_ = 0;
};

} // namespace kit
