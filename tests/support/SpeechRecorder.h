#pragma once

#include "kit/media/SpeechSynthesizer.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

// The text of an utterance at a range given in UTF-16 code units.
std::string utf16Slice(const std::string& text, kit::SpeechRange range);

// An utterance with the French voice at `speed` times the default rate.
kit::SpeechUtterancePtr frenchUtterance(const std::string& text, float speed = 1);

// A synthesizer delegate that keeps what it is told, in order.
struct SpeechRecorder : kit::SpeechSynthesizerDelegate {
    enum class Kind { range, finished, cancelled };
    struct Event {
        Kind kind;
        kit::SpeechUtterancePtr utterance;
        kit::SpeechRange range;
        double seconds; // since the recorder was made
    };
    std::vector<Event> events;
    // Runs inside the cancel callback, as an app that stops again there does.
    std::function<void(kit::SpeechSynthesizer&)> onCancel;

    SpeechRecorder();
    void speechSynthesizerDidCancel(kit::SpeechSynthesizer& synthesizer,
                                    const kit::SpeechUtterancePtr& u) override;
    void speechSynthesizerDidFinish(kit::SpeechSynthesizer& synthesizer,
                                    const kit::SpeechUtterancePtr& u) override;
    void speechSynthesizerWillSpeakRange(kit::SpeechSynthesizer& synthesizer, kit::SpeechRange range,
                                         const kit::SpeechUtterancePtr& u) override;

    bool hasRange(const kit::SpeechUtterancePtr& u) const;
    bool ended(const kit::SpeechUtterancePtr& u) const;
    std::vector<Event> of(const kit::SpeechUtterancePtr& u) const;
    // The words of the utterance's ranges, as its text has them.
    std::vector<std::string> words(const kit::SpeechUtterancePtr& u) const;

private:
    double now() const;
    std::chrono::steady_clock::time_point start_;
};

} // namespace test
