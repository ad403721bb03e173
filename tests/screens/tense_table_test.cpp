/*
 * Checks the table that leads from a segment index to a mood, from there to its tenses, and from a
 * tense to one of the verb's arrays. Segments count from 0 but the tenses inside them from 1, and
 * a lookup outside either range is expected to give null. The later tests compare the table with a
 * Verb's arrays by name and with the app's localized strings. The caption test goes through the
 * process-wide UserDefaults, so it clears its key at the start and at the end.
 */
#include "screens/TenseTable.h"

#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/UserDefaults.h"
#include "store/SettingsKeys.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TenseTableTest, MoodsAndTensesFollowTheSegments) {
    struct Case {
        int segment;
        const char* titleKey;
        std::size_t tenses;
        const char* first;
        const char* last;
    };
    // The counts 8 + 4 + 3 + 2 make the 17 distinct array names that the next test expects.
    const Case cases[] = {
        {0, "type.indicative.full", 8, "tense.ind.present", "tense.ind.pastperfect"},
        {1, "type.subjunctive.full", 4, "tense.sub.present", "tense.sub.pluperfect"},
        {2, "type.conditional.full", 3, "tense.con.present", "tense.con.secondpast"},
        {3, "type.other.full", 2, "tense.other.imperative", "tense.other.participle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        const TenseTable::Mood* mood = TenseTable::moodForSegment(c.segment);
        ASSERT_NE(mood, nullptr);
        EXPECT_STREQ(mood->segmentTitleKey, c.titleKey);
        // Fatal on purpose: the lookups below are dereferenced, and with fewer tenses the last one
        // could be null.
        ASSERT_EQ(mood->tenses.size(), c.tenses);
        EXPECT_STREQ(TenseTable::tense(c.segment, 1)->captionKey, c.first);
        EXPECT_STREQ(TenseTable::tense(c.segment, static_cast<int>(c.tenses))->captionKey, c.last);
        EXPECT_EQ(TenseTable::tense(c.segment, 0), nullptr);
        EXPECT_EQ(TenseTable::tense(c.segment, static_cast<int>(c.tenses) + 1), nullptr);
    }
    EXPECT_EQ(TenseTable::moodForSegment(-1), nullptr);
    EXPECT_EQ(TenseTable::moodForSegment(4), nullptr);
    EXPECT_EQ(TenseTable::tense(-1, 1), nullptr);
}

TEST(TenseTableTest, EachTenseReadsTheVerbArrayOfItsName) {
    // Every array but infinitif, each exactly once, and the accessor is the named one.
    Verb verb;
    std::set<std::string> names;
    for (const TenseTable::Tense* tense : TenseTable::allTenses()) {
        names.insert(tense->arrayName);
        verb.tenseArray(tense->arrayName)->push_back(std::make_shared<Conjugation>());
        // Addresses are compared, not contents, so forms() has to return a reference to the verb's
        // own array and not to a copy.
        EXPECT_EQ(&tense->forms(verb), verb.tenseArray(tense->arrayName)) << tense->arrayName;
    }
    EXPECT_EQ(names.size(), 17u);
    EXPECT_EQ(names.count("infinitif"), 0u);
    // The two names differ in the capital Q, and lookups by name depend on that spelling.
    EXPECT_STREQ(TenseTable::tense(0, 4)->arrayName, "indicatifPlusQueParfait");
    EXPECT_STREQ(TenseTable::tense(1, 4)->arrayName, "subjonctifPlusqueParfait");
}

TEST(TenseTableTest, CaptionKeysTakeFrenchVariantWhenShowTranslatedIsOn) {
    const TenseTable::Tense& tense = *TenseTable::tense(2, 2);
    auto& defaults = kit::UserDefaults::standard();
    defaults.removeObjectForKey(SettingsKeys::ShowTranslated);
    EXPECT_FALSE(TenseTable::showsTranslatedCaptions());
    EXPECT_EQ(TenseTable::captionKey(tense, false), "tense.con.firstpast");
    EXPECT_EQ(TenseTable::captionKey(tense, true), "tense.con.firstpast_french");
    defaults.setBool(SettingsKeys::ShowTranslated, true);
    EXPECT_TRUE(TenseTable::showsTranslatedCaptions());
    // Text is not converted to a boolean here: a stored "YES" counts as off.
    defaults.setString(SettingsKeys::ShowTranslated, "YES");
    EXPECT_FALSE(TenseTable::showsTranslatedCaptions());
    defaults.removeObjectForKey(SettingsKeys::ShowTranslated);
}

TEST(TenseTableTest, AppStringsHaveEveryKeyOfTheTable) {
    // A missing key would show as the key itself.
    for (const TenseTable::Mood& mood : TenseTable::moods()) {
        for (const char* key : {mood.segmentTitleKey, mood.key})
            EXPECT_NE(kit::localizedString(key), key);
        for (const TenseTable::Tense& tense : mood.tenses) {
            // The "_french" keys are not in the table, so a missing one would show up only with
            // the setting on.
            for (bool french : {false, true}) {
                const std::string key = TenseTable::captionKey(tense, french);
                EXPECT_NE(kit::localizedString(key), key);
            }
        }
    }
}

} // namespace
