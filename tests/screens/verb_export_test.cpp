/*
 * Tests the export of a verb to an HTML and a text document, both rendered from templates by a
 * JavaScript engine that is read from the bundle's resources. The fixture points the bundle at a
 * temporary folder, so a test decides what the export finds there: an echoing engine that exposes
 * the data, missing or broken files, or copies of the app's own files. The later tests read the
 * finished documents back, as HTML, as a printed PDF and line by line against the tense table. The
 * bundle, the strings and the defaults are shared by the process, so the fixture redirects them
 * before a test and restores them afterwards.
 */
#include "screens/VerbExport.h"

#include "fixtures/SampleVerbs.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/UserDefaults.h"
#include "screens/TenseTable.h"
#include "store/SettingsKeys.h"
#include "support/ConjugationScreen.h"
#include "support/TestEnvironment.h"

#include <QPageSize>
#include <QPrinter>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Stands in for the engine: answers each render with what it was given, as JSON, so the
// data object can be inspected member by member and in its order.
constexpr const char* echoEngine = R"(var renders = 0;
var Mustache = { render: function (template, data) {
    renders += 1;
    return JSON.stringify({ call: renders, template: template, keys: Object.keys(data), data: data });
} };)";

// The bytes FF and FE cannot occur in valid UTF-8, so reading this content as text has to fail.
constexpr const char* notUtf8 = "\xff\xfe not text";

// A file that cannot be opened gives an empty string, not an error, so callers that need the file
// must check for that.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Creates the parent folders first, because en.lproj does not exist in a new temporary folder. The
// stream is a temporary, so the file is closed and its content written by the end of the
// statement.
void writeFile(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// `work` must not throw: the capture would stay open, and gtest allows one capture of stdout at a
// time.
std::string captureConsole(const std::function<void()>& work) {
    testing::internal::CaptureStdout();
    work();
    return testing::internal::GetCapturedStdout();
}

// Gives a test its own defaults, strings and resources. The strings written here name the key they
// belong to, so an expected text such as "Caption tense.ind.present" also proves which key was
// looked up.
class VerbExportTest : public testing::Test {
protected:
    void SetUp() override {
        // Remembered while the bundle still points at the app. Later tests find the path filled in
        // and keep it.
        if (appResources().empty())
            appResources() = kit::Bundle::main().resourcePath();
        kit::UserDefaults::standard().resetForTesting(folder.file("defaults.plist"));
        // With English chosen, the tests can expect "translated" to be a text such as "to sit
        // down".
        kit::UserDefaults::standard().setString(SettingsKeys::translation_language, "en");
        // The strings are written to en.lproj alone, so the preferred language has to lead there.
        kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"en-GB"});

        // Every caption and mood key gets a text that names it, "_french" ones marked.
        std::string strings;
        for (const TenseTable::Mood& mood : TenseTable::moods()) {
            strings += "\"" + std::string(mood.key) + "\" = \"Mood " + mood.key + "\";\n";
            for (const TenseTable::Tense& tense : mood.tenses) {
                strings +=
                    "\"" + std::string(tense.captionKey) + "\" = \"Caption " + tense.captionKey + "\";\n";
                // The different first word tells a French caption from a plain one, although both
                // name the same key.
                strings += "\"" + std::string(tense.captionKey) + "_french\" = \"Légende " +
                           tense.captionKey + "\";\n";
            }
        }
        // The order matters from here on: the file is written, the bundle is pointed at its
        // folder, and then the strings are loaded again. An earlier reload would not find this
        // table.
        writeFile(folder.file("en.lproj/Localizable.strings"), strings);
        kit::Bundle::main().setResourcePathForTesting(folder.path());
        kit::reloadLocalizedStringsForTesting();
    }

    // The path goes back before the reload, so that the strings come from the app again. The
    // defaults move to another file because the temporary folder belongs to the fixture and ends
    // with it.
    void TearDown() override {
        kit::Bundle::main().setResourcePathForTesting(appResources());
        kit::reloadLocalizedStringsForTesting();
        kit::UserDefaults::standard().resetForTesting(test::TestEnvironment::containerPath() +
                                                      "/Library/Preferences/test.plist");
    }

    // Static because gtest builds a new fixture object for each test, while the app's path can be
    // read only before the first redirection.
    static std::string& appResources() {
        static std::string path;
        return path;
    }

    // If the app has no such file, an empty one is written, since readFile gives an empty string
    // for it.
    void useAppResource(const std::string& file) {
        writeFile(folder.file(file), readFile(appResources() + "/" + file));
    }
    // Copies the three files that an export needs. Tests that want one of them changed write it
    // after this call, which would otherwise overwrite their version.
    void useAppResources() {
        for (const char* file : {"mustache.min.js", "export_html.mustache", "export_txt.mustache"})
            useAppResource(file);
    }
    void write(const std::string& file, const std::string& text) { writeFile(folder.file(file), text); }

    // The exported documents as the echo engine answers them.
    std::pair<kit::Value, kit::Value> echoExport(const Verb& verb) {
        // With this engine and these short templates both documents are JSON, which the end of the
        // method parses back into values.
        write("mustache.min.js", echoEngine);
        write("export_html.mustache", "<p>{{french}}</p>\n");
        write("export_txt.mustache", "{{{french}}}\n");
        auto documents = VerbExport::exportVerb(verb);
        // A fatal gtest check cannot be used in a function that returns a value, so the failure is
        // recorded here and a pair of default values is returned below.
        EXPECT_TRUE(documents);
        if (!documents)
            return {};
        return {*kit::JSONSerialization::valueWithString(documents->html),
                *kit::JSONSerialization::valueWithString(documents->text)};
    }

    test::TemporaryFolder folder;
};

// Needs an array that holds nothing but strings: the results of asArray and asString are
// dereferenced without a check.
std::vector<std::string> stringsOf(const kit::Value& array) {
    std::vector<std::string> out;
    for (const kit::Value& item : *array.asArray())
        out.push_back(*item.asString());
    return out;
}

TEST_F(VerbExportTest, DataObjectHasTheMembersInOrderAndBothRendersShareIt) {
    VerbPtr verb = sample::sAsseoir();
    // Dutch is set as well, yet the expected members below have none for it.
    verb->dutch = "gaan zitten";
    verb->spanish = "sentarse";
    verb->italian = "sedersi";
    verb->portuguese = "sentar-se";
    auto [html, text] = echoExport(*verb);

    // Seven texts and four moods are followed by 17 captions and 17 lists of forms, 45 members in
    // all. A caption member is the caption key with underscores for dots. A list member is the
    // array name with a capital first letter, so indicatifPlusQueParfait becomes
    // IndicatifPlusQueParfait. Captions and lists both follow the order of the tense table.
    const std::vector<std::string> expected = {"german",
                                               "french",
                                               "spanish",
                                               "italian",
                                               "english",
                                               "portuguese",
                                               "translated",
                                               "indicative",
                                               "subjunctive",
                                               "conditional",
                                               "other",
                                               "tense_ind_present",
                                               "tense_ind_presentperfect",
                                               "tense_ind_imperfect",
                                               "tense_ind_pluperfect",
                                               "tense_ind_future",
                                               "tense_ind_pastfuture",
                                               "tense_ind_simplepast",
                                               "tense_ind_pastperfect",
                                               "tense_sub_present",
                                               "tense_sub_past",
                                               "tense_sub_imperfect",
                                               "tense_sub_pluperfect",
                                               "tense_con_present",
                                               "tense_con_firstpast",
                                               "tense_con_secondpast",
                                               "tense_other_imperative",
                                               "tense_other_participle",
                                               "IndicatifPresent",
                                               "IndicatifPasseCompose",
                                               "IndicatifImparfait",
                                               "IndicatifPlusQueParfait",
                                               "IndicatifFuturSimple",
                                               "IndicatifFuturAnterieur",
                                               "IndicatifPasseSimple",
                                               "IndicatifPasseAnterieur",
                                               "SubjonctifPresent",
                                               "SubjonctifPasse",
                                               "SubjonctifImparfait",
                                               "SubjonctifPlusqueParfait",
                                               "ConditionnelPresent",
                                               "ConditionnelPasse1reForme",
                                               "ConditionnelPasse2eForme",
                                               "Imperatif",
                                               "Participe"};
    // Object.keys gives names like these in the order they were added, so this compares the order
    // as well as the names.
    EXPECT_EQ(stringsOf(*html.find("keys")), expected);

    // The HTML template goes first, each template unchanged, and both get the same data.
    EXPECT_EQ(*html.find("call"), kit::Value(1));
    // The counter lives in the script. A 2 shows that both templates were rendered by the same
    // running engine; a script loaded anew would answer 1 again.
    EXPECT_EQ(*text.find("call"), kit::Value(2));
    EXPECT_EQ(*html.find("template")->asString(), "<p>{{french}}</p>\n");
    EXPECT_EQ(*text.find("template")->asString(), "{{{french}}}\n");
    EXPECT_EQ(*html.find("data"), *text.find("data"));

    const kit::Value& data = *html.find("data");
    EXPECT_EQ(*data.find("french")->asString(), "s'asseoir");
    EXPECT_EQ(*data.find("german")->asString(), "sich setzen");
    EXPECT_EQ(*data.find("portuguese")->asString(), "sentar-se");
    EXPECT_EQ(*data.find("translated")->asString(), "to sit down");
    EXPECT_EQ(*data.find("indicative")->asString(), "Mood tense.ind");
    EXPECT_EQ(*data.find("other")->asString(), "Mood tense.other");
    EXPECT_EQ(*data.find("tense_ind_presentperfect")->asString(), "Caption tense.ind.presentperfect");
    EXPECT_EQ(*data.find("tense_con_secondpast")->asString(), "Caption tense.con.secondpast");

    const kit::Array& present = *data.find("IndicatifPresent")->asArray();
    // Fatal, because the first and the sixth element are read below.
    ASSERT_EQ(present.size(), 6u);
    // Whole dictionaries are compared, so a form may carry no member besides its pronoun and its
    // verb.
    EXPECT_EQ(present[0], kit::Value(kit::Dictionary{{"pronoun", "je"}, {"verb", "m'assieds"}}));
    EXPECT_EQ(present[5], kit::Value(kit::Dictionary{{"pronoun", "ils/elles"}, {"verb", "s'asseyent"}}));
    // Tenses without forms are still there, as empty lists.
    EXPECT_EQ(*data.find("IndicatifPasseAnterieur"), kit::Value(kit::Array{}));
    EXPECT_EQ(*data.find("ConditionnelPasse2eForme"), kit::Value(kit::Array{}));
}

TEST_F(VerbExportTest, FrenchCaptionsFollowTheSettingAndMoodsDoNot) {
    VerbPtr verb = sample::etre();
    for (bool showTranslated : {false, true}) {
        // Changed between two exports of the same verb, so the export has to read the setting
        // afresh and not keep it from the first round.
        kit::UserDefaults::standard().setBool(SettingsKeys::ShowTranslated, showTranslated);
        // The value is copied out because the pair returned by echoExport is a temporary. A
        // reference into it would dangle after this statement.
        const kit::Value data = *echoExport(*verb).first.find("data");
        for (const TenseTable::Tense* tense : TenseTable::allTenses()) {
            // Turns "tense.con.firstpast" into the member name "tense_con_firstpast".
            std::string member = tense->captionKey;
            std::replace(member.begin(), member.end(), '.', '_');
            EXPECT_EQ(*data.find(member)->asString(),
                      (showTranslated ? "Légende " : "Caption ") + std::string(tense->captionKey));
        }
        EXPECT_EQ(*data.find("subjunctive")->asString(), "Mood tense.sub");
        EXPECT_EQ(*data.find("conditional")->asString(), "Mood tense.con");
    }
}

TEST_F(VerbExportTest, AMissingResourceStopsTheExportBeforeAnyFileIsRead) {
    const std::vector<std::string> files = {"mustache.min.js", "export_html.mustache", "export_txt.mustache"};
    for (const std::string& missing : files) {
        SCOPED_TRACE(missing);
        // The files present cannot be read as text: reading any of them would throw.
        for (const std::string& file : files) {
            // The files are removed and written again in each round, so the one left out in the
            // round before is back. Removing a file that does not exist is no error.
            fs::remove(folder.file(file));
            if (file != missing)
                write(file, notUtf8);
        }
        std::optional<VerbExport::Documents> documents;
        const std::string console =
            captureConsole([&] { EXPECT_NO_THROW(documents = VerbExport::exportVerb(*sample::etre())); });
        EXPECT_FALSE(documents);
        // The same message is expected whichever of the three is missing, even when it is a
        // template.
        EXPECT_EQ(console, "Unable to find mustache JS file\n");
    }
}

TEST_F(VerbExportTest, AnUnreadableResourceFailsWithAnError) {
    useAppResources();
    // Written after the copies, so the engine and the HTML template are readable and the error can
    // come only from the text template. Unlike a missing file, an unreadable one is reported by an
    // exception.
    write("export_txt.mustache", notUtf8);
    EXPECT_THROW(VerbExport::exportVerb(*sample::etre()), kit::Error);
}

TEST_F(VerbExportTest, DataThatIsNotUtf8GivesNoResult) {
    useAppResources();
    VerbPtr verb = sample::etre();
    // C3 opens a two-byte UTF-8 sequence, but "(" cannot continue one. Bad data in the verb ends
    // in an empty result and a console line, not in an exception.
    verb->french = "\xc3(";
    std::optional<VerbExport::Documents> documents;
    const std::string console = captureConsole([&] { documents = VerbExport::exportVerb(*verb); });
    EXPECT_FALSE(documents);
    EXPECT_EQ(console, "Unable to create json string\n");
}

TEST_F(VerbExportTest, ScriptExceptionsAreReportedAndTheExportGoesOn) {
    useAppResources();
    // An unclosed section makes the engine throw; the text document still renders.
    write("export_html.mustache", "<p>{{#IndicatifPresent}}{{verb}}</p>");
    write("export_txt.mustache", "{{{french}}}");
    std::optional<VerbExport::Documents> documents;
    std::string console = captureConsole([&] { documents = VerbExport::exportVerb(*sample::etre()); });
    ASSERT_TRUE(documents);
    // Position 36 is the end of the template: 3 characters for the opening tag, 21 for the section
    // tag, 8 for {{verb}} and 4 for the closing tag. The engine notices the open section only
    // there.
    EXPECT_EQ(console, "JS Error: Error: Unclosed section \"IndicatifPresent\" at 36\n");
    // A render that throws leaves JavaScript's undefined, and its text becomes the document. A
    // returned result therefore does not mean that both templates were rendered.
    EXPECT_EQ(documents->html, "undefined");
    EXPECT_EQ(documents->text, "être");

    // A script that throws leaves no engine: each render reports its own exception.
    write("mustache.min.js", "throw new TypeError('broken engine');");
    console = captureConsole([&] { documents = VerbExport::exportVerb(*sample::etre()); });
    ASSERT_TRUE(documents);
    // One line comes from loading the script and one from each of the two renders, which find no
    // Mustache because the script threw before defining anything.
    EXPECT_EQ(console, "JS Error: TypeError: broken engine\n"
                       "JS Error: ReferenceError: Can't find variable: Mustache\n"
                       "JS Error: ReferenceError: Can't find variable: Mustache\n");
    EXPECT_EQ(documents->text, "undefined");
}

TEST_F(VerbExportTest, AppTemplatesFitInATemplateLiteral) {
    for (const char* file : {"export_html.mustache", "export_txt.mustache"}) {
        const std::string text = readFile(appResources() + "/" + file);
        // A missing file reads as empty text, which would pass the three searches below without
        // proving anything.
        ASSERT_FALSE(text.empty()) << file;
        // Within a JavaScript template literal a backtick ends the text, "${" starts a
        // substitution and a backslash starts an escape. A template containing one of them would
        // be altered or would break the script.
        EXPECT_EQ(text.find('`'), std::string::npos) << file;
        EXPECT_EQ(text.find("${"), std::string::npos) << file;
        EXPECT_EQ(text.find('\\'), std::string::npos) << file;
    }
}

// Every form of the verb, for checks that the documents hold them all.
std::vector<std::string> allForms(const Verb& verb) {
    std::vector<std::string> forms;
    for (const TenseTable::Tense* tense : TenseTable::allTenses())
        for (const ConjugationPtr& c : tense->forms(verb))
            forms.push_back(c->verb);
    return forms;
}

TEST_F(VerbExportTest, RealVerbsComeOutIntactInBothDocuments) {
    useAppResources();
    for (const VerbPtr& verb : {sample::sAsseoir(), sample::etre()}) {
        SCOPED_TRACE(verb->french);
        auto documents = VerbExport::exportVerb(*verb);
        ASSERT_TRUE(documents);
        // The text document is not escaped at all.
        EXPECT_EQ(documents->text.rfind(verb->french + " (" + verb->english + ")\n", 0), 0u);
        // The first form has to follow on the line directly after the caption, indented by four
        // spaces.
        EXPECT_NE(documents->text.find("Caption tense.ind.present\n    je "), std::string::npos);
        // The HTML document escapes values; read as HTML they are intact again.
        EXPECT_EQ(documents->html.rfind("<!DOCTYPE html>", 0), 0u);
        // Reading the HTML turns entities back into characters, so s&#39;asseoir can be found as
        // s'asseoir.
        QTextDocument html;
        html.setHtml(QString::fromStdString(documents->html));
        const std::string shown = html.toPlainText().toStdString();
        for (const std::string& form : allForms(*verb)) {
            // The space before and the line break after keep a short form from being found inside
            // a longer one, such as "es" in "est". The HTML check below only asks that the form
            // occurs somewhere.
            EXPECT_NE(documents->text.find(" " + form + "\n"), std::string::npos) << form;
            EXPECT_NE(shown.find(form), std::string::npos) << form;
        }
        EXPECT_NE(shown.find(verb->french), std::string::npos);
    }
    // Only escaped, never raw, in HTML.
    auto documents = VerbExport::exportVerb(*sample::sAsseoir());
    EXPECT_NE(documents->html.find("s&#39;asseoir"), std::string::npos);
    EXPECT_EQ(documents->html.find("s'asseoir"), std::string::npos);
}

TEST_F(VerbExportTest, HtmlDocumentPrintsEveryFormOneMoodAPage) {
    useAppResources();
    VerbPtr verb = sample::etre();
    auto documents = VerbExport::exportVerb(*verb);
    ASSERT_TRUE(documents);

    QTextDocument html;
    html.setHtml(QString::fromStdString(documents->html));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The paper size is fixed because the page count at the end depends on it.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setOutputFileName(QString::fromStdString(folder.file("etre.pdf")));
    html.print(&printer);

    // Needs the pdftotext program on the search path. The single quotes keep a folder name with
    // spaces in one piece, so the path must not contain a single quote itself.
    const std::string command =
        "pdftotext -enc UTF-8 '" + folder.file("etre.pdf") + "' '" + folder.file("etre.txt") + "'";
    // Fatal, since without the converted file the checks below would have nothing to read.
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string printed = readFile(folder.file("etre.txt"));
    for (const std::string& form : allForms(*verb))
        EXPECT_NE(printed.find(form), std::string::npos) << form;
    EXPECT_NE(printed.find("être"), std::string::npos);
    EXPECT_NE(printed.find("to be"), std::string::npos);
    // pdftotext ends every page with a form feed.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 4) << printed;
}

} // namespace

namespace {

// Real verbs of the build's verbs.db, their forms loaded as the conjugation screen loads them.
std::vector<VerbPtr> loadedRealVerbs(const std::vector<std::string>& names, const std::string& appResources,
                                     const std::string& testResources) {
    // The bundle points at the app's resources while the database is opened and the screens load,
    // and at the test's folder again on return. Callers rely on that for their templates and
    // captions.
    kit::Bundle::main().setResourcePathForTesting(appResources);
    std::vector<VerbPtr> verbs;
    {
        // The inner block closes the database before the bundle is redirected. The forms have been
        // read into the verbs by then, so the verbs stay usable without it.
        test::VerbsDatabase db;
        for (const std::string& name : names) {
            verbs.push_back(db.verb(name));
            test::loadConjugationScreen(verbs.back(), db.queue);
        }
    }
    kit::Bundle::main().setResourcePathForTesting(testResources);
    // Has to follow the change of path, otherwise the captions would not be those the fixture
    // wrote.
    kit::reloadLocalizedStringsForTesting();
    return verbs;
}

// A final line break adds no empty line, while blank lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST_F(VerbExportTest, TheTextDocumentSetsPronounsAndFormsInTwoColumnsPerTense) {
    useAppResources();
    const auto verbs =
        loadedRealVerbs({"se lever", "s'asseoir", "manger", "avoir", "aller"}, appResources(), folder.path());
    for (const VerbPtr& verb : verbs) {
        SCOPED_TRACE(verb->french);
        auto documents = VerbExport::exportVerb(*verb);
        ASSERT_TRUE(documents);
        const auto document = linesOf(documents->text);
        // Kept across the tenses: the search for a caption starts where the previous tense ended,
        // so the document must list the tenses in the order of the table.
        auto line = document.begin();
        for (const TenseTable::Tense* tense : TenseTable::allTenses()) {
            SCOPED_TRACE(tense->captionKey);
            line = std::find(line, document.end(), kit::localizedString(tense->captionKey));
            ASSERT_NE(line, document.end());
            ++line;
            // Each pronoun in the column of the widest, two spaces before the forms; a tense
            // without pronouns ("lève-toi", "levé") lists its forms alone.
            std::size_t widest = 0;
            for (const ConjugationPtr& c : tense->forms(*verb))
                widest = std::max(widest, c->pronoun.size());
            // Without forms the loop below would run zero times and the tense would pass
            // unchecked.
            ASSERT_FALSE(tense->forms(*verb).empty());
            for (const ConjugationPtr& c : tense->forms(*verb)) {
                // With "ils/elles" as the widest pronoun, 9 long, "je" is followed by 9 - 2 + 2 =
                // 9 spaces. Both verbs then start after 4 + 11 = 15 characters.
                const std::string expected =
                    widest == 0
                        ? "    " + c->verb
                        : "    " + c->pronoun + std::string(widest - c->pronoun.size() + 2, ' ') + c->verb;
                // Fatal, because the next line reads the current line and moves on, which is not
                // allowed at the end.
                ASSERT_NE(line, document.end());
                EXPECT_EQ(*line++, expected);
            }
            EXPECT_TRUE(line == document.end() || line->empty()) << "a blank line after the tense";
        }
    }
}
