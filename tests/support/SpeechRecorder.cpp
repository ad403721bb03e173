/*
 * Logs a synthesizer's callbacks as timed events and answers questions about one utterance from
 * that log. Each callback appends to `events`; hasRange(), ended(), of() and words() only read it,
 * so they can be asked while speech is still going on. Events are matched by utterance pointer, so
 * two utterances with equal text stay apart.
 */
#include "support/SpeechRecorder.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace test {

std::string utf16Slice(const std::string& text, kit::SpeechRange range) {
    // QString counts in UTF-16 units, as the range does. In "été levé", location 4 and length 4
    // give "levé", while byte 4 of the UTF-8 text falls inside the second "é".
    return QString::fromStdString(text).mid(range.location, range.length).toStdString();
}

kit::SpeechUtterancePtr frenchUtterance(const std::string& text, float speed) {
    auto utterance = kit::SpeechUtterance::make(text);
    utterance->setVoice(kit::SpeechSynthesisVoice::voiceWithLanguage("fr"));
    utterance->setRate(kit::SpeechUtteranceDefaultSpeechRate * speed);
    return utterance;
}

SpeechRecorder::SpeechRecorder() : start_(std::chrono::steady_clock::now()) {}

double SpeechRecorder::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void SpeechRecorder::speechSynthesizerDidCancel(kit::SpeechSynthesizer& synthesizer,
                                                const kit::SpeechUtterancePtr& u) {
    // Recorded before onCancel runs, so that whatever the hook sets off is logged after this
    // cancellation.
    events.push_back({Kind::cancelled, u, {}, now()});
    if (onCancel)
        onCancel(synthesizer);
}

void SpeechRecorder::speechSynthesizerDidFinish(kit::SpeechSynthesizer&, const kit::SpeechUtterancePtr& u) {
    events.push_back({Kind::finished, u, {}, now()});
}

void SpeechRecorder::speechSynthesizerWillSpeakRange(kit::SpeechSynthesizer&, kit::SpeechRange range,
                                                     const kit::SpeechUtterancePtr& u) {
    events.push_back({Kind::range, u, range, now()});
}

bool SpeechRecorder::hasRange(const kit::SpeechUtterancePtr& u) const {
    return std::any_of(events.begin(), events.end(),
                       [&](const Event& e) { return e.utterance == u && e.kind == Kind::range; });
}

bool SpeechRecorder::ended(const kit::SpeechUtterancePtr& u) const {
    // Finished and cancelled both count as an end; a range event does not.
    return std::any_of(events.begin(), events.end(),
                       [&](const Event& e) { return e.utterance == u && e.kind != Kind::range; });
}

std::vector<SpeechRecorder::Event> SpeechRecorder::of(const kit::SpeechUtterancePtr& u) const {
    std::vector<Event> out;
    std::copy_if(events.begin(), events.end(), std::back_inserter(out),
                 [&](const Event& e) { return e.utterance == u; });
    return out;
}

std::vector<std::string> SpeechRecorder::words(const kit::SpeechUtterancePtr& u) const {
    std::vector<std::string> out;
    // Ranges are cut from the utterance's own text, in the order they were reported, and a word
    // reported twice appears twice.
    for (const auto& e : of(u))
        if (e.kind == Kind::range)
            out.push_back(utf16Slice(u->speechString(), e.range));
    return out;
}

} // namespace test
