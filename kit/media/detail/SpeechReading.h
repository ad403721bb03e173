#pragma once

#include "kit/media/SpeechSynthesizerDelegate.h"

#include <string>
#include <string_view>
#include <vector>

namespace kit {

// What the voice is given to read for a text, and the way back from the reading's positions to
// the text's, so that the ranges told about an utterance stay those of its own text.
//
// French writes a gender or number mark in brackets inside a word ("levé(e)s", "assis(e)"). Read
// as written it sounds "levé e esse"; a French reader says the masculine ("levés", "assis"),
// which sounds the same as the other forms, so the French reading leaves the mark out.
class SpeechReading {
public:
    SpeechReading() = default;
    // `language` is the voice's language tag ("fr-FR"); other languages read the text as it is.
    SpeechReading(std::string_view text, std::string_view language);

    // UTF-8.
    const std::string& text() const { return text_; }
    // The range of the original text, in UTF-16 code units, that a range of the reading
    // (in UTF-16 code units of text()) stands for.
    SpeechRange originalRange(SpeechRange reading) const;

private:
    std::string text_;
    // For each UTF-16 unit of the reading, then for its end, the unit of the original text;
    // empty when the reading is the text.
    std::vector<int> origins_;
};

} // namespace kit
