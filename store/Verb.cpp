/*
 * Picks the text to show for a verb and finds its tense arrays by name. The translation is
 * resolved from the stored setting first and the device's language second, each through the
 * language table, which yields the field to read. The tense lookups and the list of tense names
 * share one table of names and member pointers, so each listed name can be looked up.
 */
#include "store/Verb.h"

#include "kit/foundation/Locale.h"
#include "kit/foundation/UserDefaults.h"
#include "store/SettingsKeys.h"
#include "store/TranslationLanguage.h"

#include <string_view>
#include <utility>

namespace {
using TenseMember = std::vector<ConjugationPtr> Verb::*;

// Built at the first call and then shared. The entries point to members of the class, not of one
// verb, so the same table serves every object.
const std::vector<std::pair<std::string, TenseMember>>& tenseMembers() {
    static const std::vector<std::pair<std::string, TenseMember>> members = {
        {"conditionnelPasse1reForme", &Verb::conditionnelPasse1reForme},
        {"conditionnelPasse2eForme", &Verb::conditionnelPasse2eForme},
        {"conditionnelPresent", &Verb::conditionnelPresent},
        {"imperatif", &Verb::imperatif},
        {"indicatifFuturAnterieur", &Verb::indicatifFuturAnterieur},
        {"indicatifFuturSimple", &Verb::indicatifFuturSimple},
        {"indicatifImparfait", &Verb::indicatifImparfait},
        {"indicatifPasseAnterieur", &Verb::indicatifPasseAnterieur},
        {"indicatifPasseCompose", &Verb::indicatifPasseCompose},
        {"indicatifPasseSimple", &Verb::indicatifPasseSimple},
        {"indicatifPlusQueParfait", &Verb::indicatifPlusQueParfait},
        {"indicatifPresent", &Verb::indicatifPresent},
        {"infinitif", &Verb::infinitif},
        {"participe", &Verb::participe},
        {"subjonctifImparfait", &Verb::subjonctifImparfait},
        {"subjonctifPasse", &Verb::subjonctifPasse},
        {"subjonctifPlusqueParfait", &Verb::subjonctifPlusqueParfait},
        {"subjonctifPresent", &Verb::subjonctifPresent},
    };
    return members;
}
} // namespace

std::string Verb::translation() const {
    const std::string code =
        kit::UserDefaults::standard().stringForKey(SettingsKeys::translation_language).value_or("");
    // A stored "de" gives the german field, but "de-AT" is not a whole code, so the device's
    // language decides. Turkish is shown only through this branch, since the tag lookup below
    // passes over it.
    if (const auto* language = TranslationLanguage::withCode(code))
        return this->*language->translation;
    // Absent, empty or any other text: the device's first language, else English.
    const auto languages = kit::Locale::preferredLanguages();
    // The view points into the languages list, which therefore has to stay alive until the lookup
    // is done.
    const std::string_view tag = languages.empty() ? std::string_view() : std::string_view(languages.front());
    return this->*TranslationLanguage::ofTag(tag).translation;
}

std::vector<ConjugationPtr>* Verb::tenseArray(const std::string& type) {
    for (const auto& [name, member] : tenseMembers()) {
        // Points into this verb, so changes made through it alter the verb, and it must not be
        // used after the verb is gone.
        if (name == type)
            return &(this->*member);
    }
    return nullptr;
}

const std::vector<ConjugationPtr>* Verb::tenseArray(const std::string& type) const {
    // Casting const away lets both overloads share one lookup, which itself changes nothing; the
    // result is const again for the caller.
    return const_cast<Verb*>(this)->tenseArray(type);
}

const std::vector<std::string>& Verb::tenseArrayNames() {
    // Taken from the lookup table once, so a tense added there appears here too, in the same
    // order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : tenseMembers())
            out.push_back(entry.first);
        return out;
    }();
    return names;
}
