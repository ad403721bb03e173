#pragma once

#include "store/Verb.h"

#include <string>
#include <vector>

// The one table of moods and tenses that the conjugation table, the cards, speech and
// the exporter all follow: four moods in segment order, each with its tenses in order,
// the Verb array holding each tense's forms and the localisation key of its caption.
// The infinitif array belongs to no mood.
class TenseTable {
public:
    struct Tense {
        std::vector<ConjugationPtr> Verb::*array;
        const char* arrayName;  // the Verb member and the conjugation table's type value
        const char* captionKey; // e.g. "tense.ind.present"

        const std::vector<ConjugationPtr>& forms(const Verb& verb) const { return verb.*array; }
    };

    struct Mood {
        const char* name;            // "indicative", "subjunctive", "conditional", "other"
        const char* segmentTitleKey; // e.g. "type.indicative.full"
        const char* key;             // the mood's own text, e.g. "tense.ind"
        std::vector<Tense> tenses;
    };

    static constexpr int moodCount = 4;

    static const std::vector<Mood>& moods();
    // The mood of a segment index, or nullptr outside 0 to 3 (no segment selected).
    static const Mood* moodForSegment(int segment);
    // The tense at `position` (counted from 1, as the table sections count) of a
    // segment's mood, or nullptr when (segment, position) names no tense.
    static const Tense* tense(int segment, int position);
    // All seventeen tenses, mood after mood.
    static const std::vector<const Tense*>& allTenses();

    // The caption key to look up: the plain key, or the key followed by "_french" when
    // the French captions are chosen.
    static std::string captionKey(const Tense& tense, bool showTranslated);
    // The caption as shown now: reads ShowTranslated (absent is off) on every call.
    static std::string caption(const Tense& tense);
    // Whether captions come from the "_french" keys, read from the settings now.
    static bool showsTranslatedCaptions();
};
