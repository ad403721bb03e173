#include "kit/foundation/Locale.h"
#include "kit/foundation/UserDefaults.h"
#include "store/Verb.h"

#include <gtest/gtest.h>

namespace {
struct VerbTranslationTest : ::testing::Test {
    void TearDown() override {
        kit::UserDefaults::standard().removeObjectForKey("translation_language");
        kit::Locale::setPreferredLanguagesForTesting(std::nullopt);
    }
};

VerbPtr sampleVerb() {
    auto verb = std::make_shared<Verb>();
    verb->english = "go";
    verb->french = "aller";
    verb->german = "gehen";
    verb->spanish = "ir";
    verb->dutch = "gaan";
    verb->italian = "andare";
    verb->portuguese = "ir (pt)";
    return verb;
}
} // namespace

TEST(Verb, StartsEmpty) {
    Verb verb;
    EXPECT_EQ(verb.id, -1);
    for (const std::string* s :
         {&verb.english, &verb.german, &verb.simplified_german, &verb.french, &verb.simplified_french,
          &verb.spanish, &verb.simplified_spanish, &verb.dutch, &verb.simplified_dutch, &verb.italian,
          &verb.simplified_italian, &verb.portuguese, &verb.simplified_portuguese, &verb.turkish,
          &verb.simplified_turkish})
        EXPECT_TRUE(s->empty());
    EXPECT_FALSE(verb.isFavourite);
    EXPECT_FALSE(verb.loaded);
    ASSERT_EQ(Verb::tenseArrayNames().size(), 18u);
    for (const auto& name : Verb::tenseArrayNames()) {
        ASSERT_NE(verb.tenseArray(name), nullptr) << name;
        EXPECT_TRUE(verb.tenseArray(name)->empty());
    }
    EXPECT_EQ(verb.tenseArray("IndicatifPresent"), nullptr); // names match exactly
    EXPECT_EQ(verb.tenseArray("indicatifPresent"), &verb.indicatifPresent);
}

TEST_F(VerbTranslationTest, ChoosesBySettingThenDeviceLanguageThenEnglish) {
    struct Case {
        std::optional<std::string> setting;
        std::vector<std::string> device;
        std::string expected;
    };
    auto verb = sampleVerb();
    for (const Case& c : std::vector<Case>{
             {"de", {"fr-FR"}, "gehen"},
             {"fr", {"de-DE"}, "aller"},
             {"es", {}, "ir"},
             {"pt", {}, "ir (pt)"},
             {"it", {}, "andare"},
             {"nl", {}, "gaan"},
             {"en", {"de-DE"}, "go"},
             {"tr", {"de-DE"}, ""}, // no query fills the Turkish column
             {std::nullopt, {"de-AT"}, "gehen"},
             {std::nullopt, {"en-GB"}, "go"},
             {std::nullopt, {"tr-TR"}, "go"},
             {std::nullopt, {"nl", "de"}, "gaan"},
             {std::nullopt, {}, "go"},
             {"", {"it-IT"}, "andare"},
             {"DE", {"es-ES"}, "ir"}, // not an exact code: the device decides
             {"de-DE", {"pt-BR"}, "ir (pt)"},
         }) {
        auto& defaults = kit::UserDefaults::standard();
        if (c.setting)
            defaults.setString("translation_language", *c.setting);
        else
            defaults.removeObjectForKey("translation_language");
        kit::Locale::setPreferredLanguagesForTesting(c.device);
        EXPECT_EQ(verb->translation(), c.expected) << c.setting.value_or("(absent)");
    }
}

TEST_F(VerbTranslationTest, IsReadAtEveryCallNotCached) {
    auto verb = sampleVerb();
    kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"en-US"});
    EXPECT_EQ(verb->translation(), "go");
    kit::UserDefaults::standard().setString("translation_language", "it");
    EXPECT_EQ(verb->translation(), "andare");
}
