#include "store/Verb.h"

#include "kit/foundation/Locale.h"
#include "kit/foundation/UserDefaults.h"
#include "store/SettingsKeys.h"

#include <utility>

namespace {
using TenseMember = std::vector<ConjugationPtr> Verb::*;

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
    std::string code =
        kit::UserDefaults::standard().stringForKey(SettingsKeys::translation_language).value_or("");
    static const std::vector<std::pair<const char*, std::string Verb::*>> exact = {
        {"en", &Verb::english},    {"fr", &Verb::french},  {"de", &Verb::german}, {"es", &Verb::spanish},
        {"pt", &Verb::portuguese}, {"it", &Verb::italian}, {"nl", &Verb::dutch},  {"tr", &Verb::turkish},
    };
    for (const auto& [name, member] : exact) {
        if (code == name)
            return this->*member;
    }
    auto languages = kit::Locale::preferredLanguages();
    if (!languages.empty()) {
        static const std::vector<std::pair<const char*, std::string Verb::*>> prefixes = {
            {"fr", &Verb::french}, {"de", &Verb::german},  {"es", &Verb::spanish},
            {"nl", &Verb::dutch},  {"it", &Verb::italian}, {"pt", &Verb::portuguese},
        };
        const std::string& first = languages.front();
        for (const auto& [prefix, member] : prefixes) {
            if (first.rfind(prefix, 0) == 0)
                return this->*member;
        }
    }
    return english;
}

std::vector<ConjugationPtr>* Verb::tenseArray(const std::string& type) {
    for (const auto& [name, member] : tenseMembers()) {
        if (name == type)
            return &(this->*member);
    }
    return nullptr;
}

const std::vector<ConjugationPtr>* Verb::tenseArray(const std::string& type) const {
    return const_cast<Verb*>(this)->tenseArray(type);
}

const std::vector<std::string>& Verb::tenseArrayNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& entry : tenseMembers())
            out.push_back(entry.first);
        return out;
    }();
    return names;
}
