#include "kit/media/detail/backend/QtAudioOutput.h"

#include <QAudioFormat>

namespace kit {

QtAudioOutput::~QtAudioOutput() {
    stop();
}

bool QtAudioOutput::start(std::shared_ptr<const Samples> samples, int sampleRate) {
    stop();
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device_.isFormatSupported(format))
        return false;
    // A new sink for every sound: on PulseAudio a sink started again after a stop plays only
    // the first moment of some sounds, then reports no progress until the stall guard gives up.
    sink_ = std::make_unique<QAudioSink>(device_, format);
    sink_->setBufferSize(format.bytesForDuration(bufferMicroseconds));
    sampleRate_ = sampleRate;
    // Never at its end, so that the sink does not drain on its own (see SamplesThenSilence).
    source_ = std::make_unique<SamplesThenSilence>(std::move(samples));
    sink_->start(source_.get());
    return sink_->error() == QAudio::NoError;
}

std::optional<std::int64_t> QtAudioOutput::playedSamples() {
    if (!sink_ || sink_->error() == QAudio::OpenError || sink_->error() == QAudio::IOError ||
        sink_->error() == QAudio::FatalError)
        return std::nullopt;
    return sink_->processedUSecs() * sampleRate_ / 1000000;
}

void QtAudioOutput::stop() {
    if (sink_)
        sink_->stop();
    sink_.reset();
    // The sink reads on this thread: once it has gone, nothing reads its source.
    source_.reset();
}

} // namespace kit
