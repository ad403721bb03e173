#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One conjugated form: a row of the conjugation table.
class Conjugation {
public:
    std::string pronoun;
    std::string verb;
    std::string type;
    std::int64_t order = 0;
};

using ConjugationPtr = std::shared_ptr<Conjugation>;
