#pragma once

#include "kit/foundation/Value.h"
#include "store/Verb.h"

#include <optional>
#include <string>
#include <vector>

// Renders a verb with its loaded conjugations into an HTML document (for printing) and
// a plain-text document (for sharing) through the Mustache engine running in a fresh
// JavaScript context. The script and both templates are read anew on every export.
class VerbExport {
public:
    struct Documents {
        std::string html;
        std::string text;
    };

    // The two documents; nothing (after a console line) when a resource is missing or
    // the data is not valid UTF-8. Throws kit::Error when a resource cannot be read.
    // Script exceptions are printed and do not stop the export.
    static std::optional<Documents> exportVerb(const Verb& verb);

    // One {"pronoun", "verb"} object per conjugation, in the same order.
    static kit::Array conjugationRows(const std::vector<ConjugationPtr>& conjugations);
};
