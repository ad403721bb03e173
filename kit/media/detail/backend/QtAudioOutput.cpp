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
    samples_ = std::move(samples);
    // A view of the samples, not a copy: samples_ keeps them alive while the sink reads.
    buffer_.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(samples_->data()),
                                            static_cast<qsizetype>(samples_->size() * sizeof(std::int16_t))));
    buffer_.open(QIODevice::ReadOnly);
    sink_->start(&buffer_);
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
    buffer_.close();
    buffer_.setData(QByteArray());
    samples_.reset();
}

} // namespace kit
