/*
 * Turns one verb into two rendered documents. exportVerb finds the script and the two templates,
 * has exportMembers flatten the verb, its mood and tense captions and its conjugation lists into
 * one JSON object, and renders that object twice in a single JavaScript context. The member names
 * built here are the names the templates must use, so a change to a mood name, a caption key or an
 * array name in TenseTable has to be matched in both templates.
 */
#include "screens/VerbExport.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/TextFile.h"
#include "kit/services/JSContext.h"
#include "screens/TenseTable.h"

#include <algorithm>
#include <cctype>
#include <iostream>
#include <utility>

namespace {

struct Resource {
    const char* name;
    const char* type;
};
constexpr Resource scriptResource{"mustache.min", "js"};
constexpr Resource htmlResource{"export_html", "mustache"};
constexpr Resource textResource{"export_txt", "mustache"};

void printToConsole(const std::string& line) {
    std::cout << line << std::endl;
}

// "tense.ind.present" -> "tense_ind_present"
std::string captionMember(const char* key) {
    // Mustache reads a dotted name as a path into nested objects, so the dots have to go for the
    // flat member to be found.
    std::string member = key;
    std::replace(member.begin(), member.end(), '.', '_');
    return member;
}

// "indicatifPresent" -> "IndicatifPresent"
std::string listMember(const char* arrayName) {
    std::string member = arrayName;
    // The cast is needed because std::toupper is only defined for unsigned char values and EOF; a
    // plain char can be negative.
    member[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(member[0])));
    return member;
}

std::vector<std::pair<std::string, kit::Value>> exportMembers(const Verb& verb, bool showTranslated) {
    std::vector<std::pair<std::string, kit::Value>> members = {
        {"german", verb.german},
        {"french", verb.french},
        {"spanish", verb.spanish},
        {"italian", verb.italian},
        {"english", verb.english},
        {"portuguese", verb.portuguese},
        {"translated", verb.translation()},
    };
    for (const TenseTable::Mood& mood : TenseTable::moods())
        members.emplace_back(mood.name, kit::localizedString(mood.key));
    // The member name comes from the tense's own captionKey, while the text comes from the key
    // chosen by showTranslated. The templates can therefore use one name whichever caption is
    // shown.
    for (const TenseTable::Tense* tense : TenseTable::allTenses())
        members.emplace_back(captionMember(tense->captionKey),
                             kit::localizedString(TenseTable::captionKey(*tense, showTranslated)));
    for (const TenseTable::Tense* tense : TenseTable::allTenses())
        members.emplace_back(listMember(tense->arrayName), VerbExport::conjugationRows(tense->forms(verb)));
    return members;
}

// The template goes in as a template literal, the data as an object literal; the
// templates are written so that neither needs escaping.
std::string renderExpression(const std::string& templateText, const std::string& json) {
    std::string expression;
    // The fixed text around the two parts is 22 characters (17 + 3 + 2), so 32 spare ones let the
    // string be built without growing.
    expression.reserve(templateText.size() + json.size() + 32);
    expression += "Mustache.render(`";
    expression += templateText;
    expression += "`, ";
    expression += json;
    expression += ");";
    return expression;
}

} // namespace

kit::Array VerbExport::conjugationRows(const std::vector<ConjugationPtr>& conjugations) {
    kit::Array rows;
    rows.reserve(conjugations.size());
    // Each pointer is dereferenced, so the list must hold no nulls. An empty list gives an empty
    // array.
    for (const ConjugationPtr& conjugation : conjugations)
        rows.emplace_back(kit::Dictionary{{"pronoun", conjugation->pronoun}, {"verb", conjugation->verb}});
    return rows;
}

std::optional<VerbExport::Documents> VerbExport::exportVerb(const Verb& verb) {
    std::vector<std::string> paths;
    // The order matters: the reads below take paths[0] as the script, paths[1] as the HTML
    // template and paths[2] as the text template.
    for (const Resource& resource : {scriptResource, htmlResource, textResource}) {
        std::optional<std::string> path = kit::Bundle::main().pathForResource(resource.name, resource.type);
        if (!path) {
            printToConsole("Unable to find mustache JS file");
            return std::nullopt;
        }
        paths.push_back(std::move(*path));
    }

    const bool showTranslated = TenseTable::showsTranslatedCaptions();

    const std::string script = kit::readTextFile(paths[0]);
    const std::string htmlTemplate = kit::readTextFile(paths[1]);
    const std::string textTemplate = kit::readTextFile(paths[2]);

    // Empty when a field is not UTF-8: JSON text cannot hold it.
    const std::string json = kit::JSONSerialization::orderedObject(exportMembers(verb, showTranslated));
    if (json.empty()) {
        printToConsole("Unable to create json string");
        return std::nullopt;
    }

    kit::JSContext context;
    // Set before the first evaluation, so that an error while loading the script is printed too.
    context.setExceptionHandler([](kit::JSContext&, const kit::JSValue& exception) {
        printToConsole("JS Error: " + exception.toString());
    });
    // Must run before the two renders: it defines the Mustache object they call, and they find it
    // because they share this context.
    context.evaluateScript(script);

    Documents documents;
    documents.html = context.evaluateScript(renderExpression(htmlTemplate, json)).toString();
    documents.text = context.evaluateScript(renderExpression(textTemplate, json)).toString();
    return documents;
}
