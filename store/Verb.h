#pragma once

#include "store/Conjugation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One row of the verb table with its conjugated forms by tense. Shared, never copied:
// a list row, the conjugation screen opened from it and the notifications it posts all
// hold the same object.
class Verb {
public:
    std::int64_t id = -1;
    std::string english;
    std::string german;
    std::string simplified_german;
    std::string french;
    std::string simplified_french;
    std::string spanish;
    std::string simplified_spanish;
    std::string dutch;
    std::string simplified_dutch;
    std::string italian;
    std::string simplified_italian;
    std::string portuguese;
    std::string simplified_portuguese;
    std::string turkish;
    std::string simplified_turkish;
    bool isFavourite = false;
    bool loaded = false;

    std::vector<ConjugationPtr> conditionnelPasse1reForme;
    std::vector<ConjugationPtr> conditionnelPasse2eForme;
    std::vector<ConjugationPtr> conditionnelPresent;
    std::vector<ConjugationPtr> imperatif;
    std::vector<ConjugationPtr> indicatifFuturAnterieur;
    std::vector<ConjugationPtr> indicatifFuturSimple;
    std::vector<ConjugationPtr> indicatifImparfait;
    std::vector<ConjugationPtr> indicatifPasseAnterieur;
    std::vector<ConjugationPtr> indicatifPasseCompose;
    std::vector<ConjugationPtr> indicatifPasseSimple;
    std::vector<ConjugationPtr> indicatifPlusQueParfait;
    std::vector<ConjugationPtr> indicatifPresent;
    std::vector<ConjugationPtr> infinitif;
    std::vector<ConjugationPtr> participe;
    std::vector<ConjugationPtr> subjonctifImparfait;
    std::vector<ConjugationPtr> subjonctifPasse;
    std::vector<ConjugationPtr> subjonctifPlusqueParfait;
    std::vector<ConjugationPtr> subjonctifPresent;

    // The translation in the language of the setting translation_language, else the
    // device's first preferred language, else English. Read at every display.
    std::string translation() const;

    // The tense array whose name is `type` (the conjugation table's type column), or
    // nullptr for an unknown name.
    std::vector<ConjugationPtr>* tenseArray(const std::string& type);
    const std::vector<ConjugationPtr>* tenseArray(const std::string& type) const;

    // The eighteen array names, in declaration order.
    static const std::vector<std::string>& tenseArrayNames();
};

using VerbPtr = std::shared_ptr<Verb>;
