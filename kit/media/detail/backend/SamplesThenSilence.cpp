/*
 * Serves 16-bit samples through QIODevice and zero bytes after them. One byte position, moved on
 * by each read, decides how much of that read is copied from the samples and how much is silence.
 */
#include "kit/media/detail/backend/SamplesThenSilence.h"

#include <algorithm>
#include <cstring>

namespace kit {

namespace {
// What is offered once the samples are read: enough silence for a sink's next read or two.
constexpr qint64 silenceOffered = 8192;
} // namespace

SamplesThenSilence::SamplesThenSilence(std::shared_ptr<const Samples> samples)
    : samples_(std::move(samples)) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SamplesThenSilence::bytesAvailable() const {
    const auto total = static_cast<qint64>(samples_->size() * sizeof(std::int16_t));
    return std::max(total - position_, silenceOffered);
}

qint64 SamplesThenSilence::readData(char* data, qint64 maxSize) {
    const auto total = static_cast<qint64>(samples_->size() * sizeof(std::int16_t));
    // With 1000 bytes of samples, position 800 and maxSize 512, 200 bytes are copied and 312
    // zeroed. Past the end the difference is negative and clamps to 0.
    const qint64 fromSamples = std::clamp<qint64>(total - position_, 0, maxSize);
    if (fromSamples > 0)
        std::memcpy(data, reinterpret_cast<const char*>(samples_->data()) + position_,
                    static_cast<std::size_t>(fromSamples));
    std::memset(data + fromSamples, 0, static_cast<std::size_t>(maxSize - fromSamples));
    position_ += maxSize;
    return maxSize;
}

} // namespace kit
