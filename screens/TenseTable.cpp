/*
 * Holds the fixed table of moods and tenses and answers lookups in it by segment and position, as
 * a flat list, or as a caption. The table is built once, and the lookups return pointers into it
 * that stay valid because it is never changed afterwards. Captions are worked out anew on each
 * call, since they depend on a user setting.
 */
#include "screens/TenseTable.h"

#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/UserDefaults.h"
#include "store/SettingsKeys.h"

// The order is part of the contract: a mood's index is its segment, and a tense's place in its
// mood is its position less one. `moodCount` must equal the number of moods here, because
// `moodForSegment` checks against it and not against the table's size.
const std::vector<TenseTable::Mood>& TenseTable::moods() {
    static const std::vector<Mood> table = {
        {"indicative",
         "type.indicative.full",
         "tense.ind",
         {
             {&Verb::indicatifPresent, "indicatifPresent", "tense.ind.present"},
             {&Verb::indicatifPasseCompose, "indicatifPasseCompose", "tense.ind.presentperfect"},
             {&Verb::indicatifImparfait, "indicatifImparfait", "tense.ind.imperfect"},
             {&Verb::indicatifPlusQueParfait, "indicatifPlusQueParfait", "tense.ind.pluperfect"},
             {&Verb::indicatifFuturSimple, "indicatifFuturSimple", "tense.ind.future"},
             {&Verb::indicatifFuturAnterieur, "indicatifFuturAnterieur", "tense.ind.pastfuture"},
             {&Verb::indicatifPasseSimple, "indicatifPasseSimple", "tense.ind.simplepast"},
             {&Verb::indicatifPasseAnterieur, "indicatifPasseAnterieur", "tense.ind.pastperfect"},
         }},
        {"subjunctive",
         "type.subjunctive.full",
         "tense.sub",
         {
             {&Verb::subjonctifPresent, "subjonctifPresent", "tense.sub.present"},
             {&Verb::subjonctifPasse, "subjonctifPasse", "tense.sub.past"},
             {&Verb::subjonctifImparfait, "subjonctifImparfait", "tense.sub.imperfect"},
             {&Verb::subjonctifPlusqueParfait, "subjonctifPlusqueParfait", "tense.sub.pluperfect"},
         }},
        {"conditional",
         "type.conditional.full",
         "tense.con",
         {
             {&Verb::conditionnelPresent, "conditionnelPresent", "tense.con.present"},
             {&Verb::conditionnelPasse1reForme, "conditionnelPasse1reForme", "tense.con.firstpast"},
             {&Verb::conditionnelPasse2eForme, "conditionnelPasse2eForme", "tense.con.secondpast"},
         }},
        {"other",
         "type.other.full",
         "tense.other",
         {
             {&Verb::imperatif, "imperatif", "tense.other.imperative"},
             {&Verb::participe, "participe", "tense.other.participle"},
         }},
    };
    return table;
}

const TenseTable::Mood* TenseTable::moodForSegment(int segment) {
    if (segment < 0 || segment >= moodCount)
        return nullptr;
    return &moods()[static_cast<std::size_t>(segment)];
}

// For example, segment 1 with position 4 gives `subjonctifPlusqueParfait`, while segment 2 with
// position 4 gives null, as that mood has three tenses. Position 0 is also null.
const TenseTable::Tense* TenseTable::tense(int segment, int position) {
    const Mood* mood = moodForSegment(segment);
    if (!mood || position < 1 || position > static_cast<int>(mood->tenses.size()))
        return nullptr;
    return &mood->tenses[static_cast<std::size_t>(position - 1)];
}

const std::vector<const TenseTable::Tense*>& TenseTable::allTenses() {
    static const std::vector<const Tense*> all = [] {
        std::vector<const Tense*> list;
        // Both loops go by reference, so the stored addresses are those of the table's own entries
        // and not of copies. The moods hold 8, 4, 3 and 2 tenses, which puts `imperatif` at index
        // 15.
        for (const Mood& mood : moods())
            for (const Tense& t : mood.tenses)
                list.push_back(&t);
        return list;
    }();
    return all;
}

// "tense.ind.present" becomes "tense.ind.present_french" when the flag is set, so each caption
// needs a text under both keys.
std::string TenseTable::captionKey(const Tense& tense, bool showTranslated) {
    std::string key = tense.captionKey;
    if (showTranslated)
        key += "_french";
    return key;
}

bool TenseTable::showsTranslatedCaptions() {
    return kit::UserDefaults::standard().boolForKey(SettingsKeys::ShowTranslated);
}

std::string TenseTable::caption(const Tense& tense) {
    return kit::localizedString(captionKey(tense, showsTranslatedCaptions()));
}
