#pragma once

#include "kit/media/detail/MediaBackend.h"

#include <QIODevice>

#include <memory>

namespace kit {

// Samples for an audio sink to read, then silence without end. A sink whose source runs out
// asks the server to drain, and Qt 6.4's PulseAudio sink gives itself as the drain's callback
// data without withdrawing it on stop or destruction: an answer that comes after the sink has
// gone is delivered to freed memory. A source that never ends keeps the sink from asking; the
// owner stops the sink once the samples have been played.
class SamplesThenSilence : public QIODevice {
public:
    explicit SamplesThenSilence(std::shared_ptr<const Samples> samples);

    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<const Samples> samples_;
    qint64 position_ = 0; // bytes read so far, silence included
};

} // namespace kit
