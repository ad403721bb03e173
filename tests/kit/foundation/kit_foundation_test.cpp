/*
 * Checks the basic services of the kit, such as settings and their file formats, notifications,
 * URLs, text handling and deferred work, by their visible results. Tests that save something tend
 * to read it back through a second object, so that the check covers the file and not just memory.
 * Limits are tried on both sides: the largest input that is taken and the first that is refused.
 * The default QLocale, the language override and the device's system root are shared by the whole
 * process, so the tests that change them set them again at the end.
 */
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/Locale.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/foundation/MainQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/PropertyList.h"
#include "kit/foundation/TextFile.h"
#include "kit/foundation/URL.h"
#include "kit/foundation/Unicode.h"
#include "kit/foundation/UserDefaults.h"
#include "support/BoundedChild.h"
#include "support/TestEnvironment.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using kit::Value;

namespace {
// A dictionary whose member "deep" holds arrays nested inside each other, `depth` levels
// in all, as XML.
std::string nestedXml(int depth) {
    // The dictionary counts as the first level, which is why both loops start at 1: depth 3 writes
    // two arrays inside it. Depth 1 would leave the key without a value, so callers need at least
    // 2.
    std::string text = R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>deep</key>)";
    for (int i = 1; i < depth; ++i)
        text += "<array>";
    for (int i = 1; i < depth; ++i)
        text += "</array>";
    return text + "</dict></plist>";
}

// Arrays nested `depth` levels deep in the binary form (one-element arrays, the innermost
// empty), written out byte by byte.
std::string nestedBinary(int depth) {
    // Appends the low bytes of value, highest first, as the format stores its numbers: 0x0102 in 4
    // bytes becomes 00 00 01 02.
    auto bigEndian = [](std::string& out, std::uint64_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    };
    std::string out = "bplist00";
    // Where each object starts, noted just before it is written; the offset table is made from
    // this.
    std::vector<std::uint64_t> offsets;
    // Object i refers to object i + 1 and object 0 is the root. With depth 3 the objects start at
    // 8, 13 and 18: eight bytes of header, then one marker and a four-byte reference for each
    // outer array.
    for (int i = 0; i < depth; ++i) {
        offsets.push_back(out.size());
        if (i + 1 < depth) {
            out.push_back(static_cast<char>(0xA1)); // an array of one: the next object
            // Four bytes wide, to agree with the object reference size given in the trailer.
            bigEndian(out, static_cast<std::uint64_t>(i + 1), 4);
        } else {
            out.push_back(static_cast<char>(0xA0));
        }
    }
    // Must be taken before the offsets are appended, as it is the table's own position: 19 for
    // depth 3.
    std::uint64_t table = out.size();
    for (auto offset : offsets)
        bigEndian(out, offset, 4);
    // Starts the trailer of 32 bytes that a reader finds from the end of the file: six zero bytes,
    // two sizes and three eight-byte numbers, namely the object count, the root and the table's
    // position.
    out.append(6, '\0');
    out.push_back(4); // offset size
    out.push_back(4); // object reference size
    bigEndian(out, static_cast<std::uint64_t>(depth), 8);
    bigEndian(out, 0, 8); // the root
    bigEndian(out, table, 8);
    return out;
}
} // namespace

TEST(UserDefaults, AccessorsKeepTypesApart) {
    test::TemporaryFolder folder;
    kit::UserDefaults defaults(folder.file("prefs.plist"));
    defaults.setString("text", "true");
    defaults.setBool("flag", false);
    defaults.setInteger("count", 7);
    defaults.setDouble("speed", 0.75);

    // A stored string is never a Bool, for either Bool reader.
    EXPECT_FALSE(defaults.boolForKey("text"));
    // The second argument is returned when no Bool is stored. Asking with true and then with false
    // shows that the answer is this fallback and not a reading of the text "true".
    EXPECT_TRUE(defaults.boolValue("text", true));
    EXPECT_FALSE(defaults.boolValue("text", false));
    // A stored false wins over a fallback of true.
    EXPECT_FALSE(defaults.boolValue("flag", true));
    EXPECT_TRUE(defaults.boolValue("absent", true));
    EXPECT_FALSE(defaults.boolForKey("absent"));
    // boolForKey does accept a number, and 7 counts as true.
    EXPECT_TRUE(defaults.boolForKey("count"));

    // The string reader also gives numbers as text, a Bool as a number.
    EXPECT_EQ(defaults.stringForKey("text"), "true");
    EXPECT_EQ(defaults.stringForKey("count"), "7");
    EXPECT_EQ(defaults.stringForKey("speed"), "0.75");
    EXPECT_EQ(defaults.stringForKey("flag"), "0");
    defaults.set("list", Value(kit::Array{}));
    // A list has no text form, so the answer is the same as for an absent key, not an empty
    // string.
    EXPECT_EQ(defaults.stringForKey("list"), std::nullopt);
    EXPECT_EQ(defaults.stringForKey("absent"), std::nullopt);

    EXPECT_EQ(defaults.integerForKey("count"), 7);
    EXPECT_EQ(defaults.integerForKey("absent"), 0);
    EXPECT_FLOAT_EQ(defaults.floatForKey("speed"), 0.75f);
    EXPECT_FLOAT_EQ(defaults.floatForKey("count"), 7.0f);
    EXPECT_FLOAT_EQ(defaults.floatForKey("absent"), 0.0f);
}

TEST(UserDefaults, PersistsEveryTypeAndRemovals) {
    test::TemporaryFolder folder;
    // The folders in this path have not been made by the test, so saving has to create them.
    std::string path = folder.file("Library/Preferences/prefs.plist");
    {
        kit::UserDefaults defaults(path);
        defaults.setBool("b", true);
        defaults.setInteger("i", -3);
        defaults.setDouble("d", 0.25);
        defaults.setString("s", "é ü");
        defaults.set("a", Value(kit::Array{Value(1), Value("x")}));
        defaults.set("gone", Value(1));
        // Removed before the final save, so the key must not come back from the file.
        defaults.removeObjectForKey("gone");
        EXPECT_TRUE(defaults.synchronize());
    }
    // The first store is already destroyed, so these values can come from nothing but the file.
    kit::UserDefaults reread(path);
    EXPECT_EQ(reread.objectForKey("b"), Value(true));
    EXPECT_EQ(reread.objectForKey("i"), Value(-3));
    EXPECT_EQ(reread.objectForKey("d"), Value(0.25));
    EXPECT_EQ(reread.objectForKey("s"), Value("é ü"));
    EXPECT_EQ(reread.objectForKey("a"), Value(kit::Array{Value(1), Value("x")}));
    EXPECT_EQ(reread.objectForKey("gone"), std::nullopt);
}

TEST(UserDefaults, AValueWrittenLaterIsReadAtOnceAndReachesTheFileWithTheNextWrite) {
    test::TemporaryFolder folder;
    const std::string path = folder.file("prefs.plist");
    // Opens a new store on each call, so it reports what the file holds and not what defaults
    // remembers.
    auto stored = [&] { return kit::UserDefaults(path).integerForKey("count"); };
    {
        kit::UserDefaults defaults(path);
        defaults.setIntegerWrittenLater("count", 1);
        // Replaces the value still waiting from the line before; one write with 2 is due, not two
        // writes.
        defaults.setIntegerWrittenLater("count", 2);
        EXPECT_EQ(defaults.integerForKey("count"), 2);
        EXPECT_FALSE(std::filesystem::exists(path));
        // Gives the main queue one turn without waiting, which is when the delayed write is made.
        kit::MainQueue::runFor(0);
        EXPECT_EQ(stored(), 2) << "at the next turn";

        defaults.setIntegerWrittenLater("count", 3);
        // setBool saves at once and takes the waiting count with it, so nothing is left for the
        // next turn.
        defaults.setBool("other", true);
        EXPECT_EQ(stored(), 3) << "with a change written through";
        // With the file gone, a write still pending would show itself by creating it again.
        std::filesystem::remove(path);
        kit::MainQueue::runFor(0);
        EXPECT_FALSE(std::filesystem::exists(path)) << "nothing was left to write";

        // Still waiting when the scope ends, so the store's destructor has to save it.
        defaults.setIntegerWrittenLater("count", 4);
    }
    EXPECT_EQ(stored(), 4) << "when the store goes";
    kit::MainQueue::runFor(0); // the gone store's turn comes and touches nothing
    EXPECT_EQ(stored(), 4);
}

TEST(UserDefaults, CorruptFileIsMovedAsideAndStoreStartsEmpty) {
    // Two kinds of damage: XML that breaks off, and XML that is well formed but nested far past
    // the depth the parser accepts.
    for (const std::string& damaged : {std::string("<plist><dict><key>broken"), nestedXml(50'000)}) {
        test::TemporaryFolder folder;
        std::string path = folder.file("prefs.plist");
        std::ofstream(path) << damaged;
        kit::UserDefaults defaults(path);
        EXPECT_EQ(defaults.objectForKey("broken"), std::nullopt);
        EXPECT_EQ(defaults.objectForKey("deep"), std::nullopt);
        // The damaged file is kept under another name instead of being overwritten, and its old
        // place is free for the save that follows.
        EXPECT_TRUE(std::filesystem::exists(path + ".corrupt"));
        defaults.setBool("ok", true);
        EXPECT_EQ(kit::UserDefaults(path).objectForKey("ok"), Value(true));
    }
}

// What a user's disk can hold where the app reads its settings: the read neither waits on
// it nor reads it without end, and the store starts afresh with the thing moved aside.
TEST(UserDefaults, OnlyARegularFileOfBoundedSizeIsReadAndAnythingElseIsMovedAside) {
    struct Case {
        std::string name;
        // Puts the thing under test at the path where the store will look for its file.
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"FIFO", [](const std::string& path) { mkfifo(path.c_str(), 0600); }},
        {"link to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"valid property list past the size limit",
         [](const std::string& path) {
             // The filler string alone is as long as the limit, so the tags around it push the
             // file past it while the XML stays valid.
             std::ofstream(path) << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
                                 << "<key>k</key><string>"
                                 << std::string(kit::PropertyList::maximumFileSize, 'x')
                                 << "</string></dict></plist>";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TemporaryFolder folder;
        std::string path = folder.file("prefs.plist");
        c.make(path);
        // Opening a FIFO for reading can wait for a writer, and /dev/zero has no end, so the check
        // runs under runBounded and reports by its return value.
        EXPECT_EQ(test::runBounded([&] {
                      kit::UserDefaults defaults(path);
                      // exists() follows links, which is no use for asking whether the link itself
                      // was moved; symlink_status looks at the entry and not at its target.
                      if (defaults.objectForKey("k") || std::filesystem::exists(path) ||
                          !std::filesystem::exists(std::filesystem::symlink_status(path + ".corrupt")))
                          return false;
                      defaults.setBool("ok", true);
                      return kit::UserDefaults(path).objectForKey("ok") == Value(true);
                  }),
                  "ok");
    }
    // The limit is far above any real settings file: one just under it is read.
    test::TemporaryFolder folder;
    std::string path = folder.file("prefs.plist");
    // The 1024 bytes spared leave room for what the format adds around the string, so the file
    // stays below the limit.
    kit::PropertyList::writeFile(
        path,
        Value(kit::Dictionary{{"k", Value(std::string(kit::PropertyList::maximumFileSize - 1024, 'x'))}}));
    EXPECT_TRUE(kit::UserDefaults(path).objectForKey("k"));
}

TEST(UserDefaults, AStoreThatCannotBeSavedSaysWhyOnceAndKeepsItsValues) {
    test::TemporaryFolder folder;
    // A regular file in the folder's place makes the save fail whatever rights the test runs with;
    // taking away write permission would not stop root.
    std::ofstream(folder.file("Preferences")) << "a file where the folder should be";
    kit::UserDefaults defaults(folder.file("Preferences/prefs.plist"));
    std::ostringstream console;
    // Catches what the store prints. The buffer is put back before the checks, since std::cout
    // must not be left pointing at a local stream.
    auto* old = std::cout.rdbuf(console.rdbuf());
    defaults.setBool("IncludeEnglish", true);
    defaults.setString("installed_version", "2.0");
    // Saving has now been tried by more than one call, yet the console text below must hold the
    // message a single time.
    bool synchronized = defaults.synchronize();
    std::cout.rdbuf(old);
    EXPECT_FALSE(synchronized);
    EXPECT_EQ(defaults.lastWriteFailure(), "Not a directory");
    EXPECT_EQ(console.str(), "Settings could not be saved to " + folder.file("Preferences/prefs.plist") +
                                 ": Not a directory; changes last until the app quits.\n");
    // A failed save costs nothing in memory: both values are still readable.
    EXPECT_EQ(defaults.stringForKey("installed_version"), "2.0");
    EXPECT_TRUE(defaults.boolForKey("IncludeEnglish"));

    // Once the folder can be made, the next write saves everything and clears the failure.
    std::filesystem::remove(folder.file("Preferences"));
    // No value has changed since the failure, so synchronize must remember by itself that there is
    // something left to save.
    EXPECT_TRUE(defaults.synchronize());
    EXPECT_EQ(defaults.lastWriteFailure(), "");
    EXPECT_EQ(kit::UserDefaults(folder.file("Preferences/prefs.plist")).stringForKey("installed_version"),
              "2.0");
}

TEST(PropertyList, RoundTripsXmlAndBinary) {
    Value root(kit::Dictionary{
        {"IncludeEnglish", Value(false)},
        {"SearchFrom", Value("W")},
        {"SortByLang", Value(0)},
        {"Nested", Value(kit::Array{Value(1.5), Value(kit::Dictionary{{"k", Value("v")}})})}});
    // parse is not told the format; it has to recognise either one from the data.
    for (auto format : {kit::PropertyListFormat::XML, kit::PropertyListFormat::Binary}) {
        auto parsed = kit::PropertyList::parse(kit::PropertyList::serialize(root, format));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(*parsed, root);
        // Arrays keep their order and element types.
        const auto* nested = parsed->find("Nested")->asArray();
        ASSERT_EQ(nested->size(), 2u);
        EXPECT_EQ((*nested)[0], Value(1.5));
        EXPECT_TRUE((*nested)[1].asDictionary());
    }
    EXPECT_FALSE(kit::PropertyList::parse("not a plist"));
    EXPECT_FALSE(kit::PropertyList::parse(""));
}

TEST(PropertyList, NestingPastTheBoundReadsAsDamagedInEitherForm) {
    constexpr int bound = kit::PropertyList::maximumDepth;
    auto depthOf = [](const Value& value) {
        // Follows the first element downwards and counts each value on the way, an empty container
        // included. For nestedXml(3) it counts the dictionary, the outer array and the empty inner
        // one, which makes 3.
        int depth = 0;
        for (const Value* level = &value; level; ++depth) {
            if (auto* array = level->asArray())
                level = array->empty() ? nullptr : &array->front();
            else if (auto* dict = level->asDictionary())
                level = dict->empty() ? nullptr : &dict->begin()->second;
            else
                level = nullptr;
        }
        return depth;
    };
    // The binary reader takes time in the square of the depth, so its deep case is
    // shallower; the bound is past the reader, the same for both forms.
    for (auto [make, deep] : {std::pair{&nestedXml, 50'000}, std::pair{&nestedBinary, 4 * bound}}) {
        // The bound is inclusive: exactly this depth still parses, and one level more does not.
        auto deepest = kit::PropertyList::parse(make(bound));
        ASSERT_TRUE(deepest);
        EXPECT_EQ(depthOf(*deepest), bound);
        EXPECT_FALSE(kit::PropertyList::parse(make(bound + 1)));
        EXPECT_FALSE(kit::PropertyList::parse(make(deep))) << deep;
    }
    // As the legacy settings file is read: from a file.
    test::TemporaryFolder folder;
    std::ofstream(folder.file("legacy.plist")) << nestedXml(50'000);
    // The depth check has to hold for readFile as well as for parse.
    EXPECT_FALSE(kit::PropertyList::readFile(folder.file("legacy.plist")));
}

TEST(NotificationCenter, DeliversInOrderFiltersBySenderAndToleratesChangesDuringDelivery) {
    kit::NotificationCenter center;
    std::vector<std::string> seen;
    int poster = 0, other = 0;
    // Declared ahead of the first observer, whose closure captures it by reference; the token is
    // assigned further down, before anything is posted.
    kit::NotificationCenter::Token second = 0;
    center.addObserver("N", [&](const kit::Notification& n) {
        seen.push_back("first");
        // Removing a later observer and posting again while delivering.
        center.removeObserver(second);
        // No notification here carries "again", so "M" is posted each time "N" arrives.
        if (n.info<std::string>("again") == nullptr)
            center.post("M");
    });
    second = center.addObserver("N", [&](const kit::Notification&) { seen.push_back("second"); });
    // The last argument limits this observer to notifications that come from &poster.
    center.addObserver(
        "N", [&](const kit::Notification&) { seen.push_back("from poster"); }, &poster);
    center.addObserver("M", [&](const kit::Notification& n) {
        seen.push_back("M");
        // A post without user info arrives with an empty optional, not with an empty dictionary.
        EXPECT_FALSE(n.userInfo.has_value());
    });

    // "first" runs, removes second and posts "M", which is delivered at once, in the middle of
    // "N". The removed observer is then passed over although it was registered when delivery
    // began, and the one bound to poster comes last.
    center.postFrom("N", &poster, kit::UserInfo{{"verb", std::string("aller")}});
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "M", "from poster"}));

    seen.clear();
    // second is removed again here, which must do no harm, and the observer bound to poster stays
    // silent because the sender is other.
    center.postFrom("N", &other);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "M"}));
}

TEST(NotificationCenter, UserInfoCarriesSharedObjects) {
    kit::NotificationCenter center;
    auto shared = std::make_shared<int>(5);
    std::shared_ptr<int> received;
    center.addObserver("V", [&](const kit::Notification& n) {
        if (auto* p = n.info<std::shared_ptr<int>>("verb"))
            received = *p;
        // Asking for the wrong type gives null; the stored value is neither converted nor does the
        // call throw.
        EXPECT_EQ(n.info<std::string>("verb"), nullptr);
    });
    center.post("V", {}, kit::UserInfo{{"verb", shared}});
    // Equal pointers show that the receiver holds the very same object and not a copy of the 5.
    EXPECT_EQ(received.get(), shared.get());
}

TEST(URL, FileURLsEncodeAndDecodeTroublesomePaths) {
    struct Case {
        std::string path;
        std::string absolute;
    };
    // Each pair is checked in both directions. "100%" must become "100%25", or decoding would read
    // the sign as the start of an escape, and # and ? become %23 and %3F so that they do not begin
    // a fragment or a query.
    for (const Case& c : std::vector<Case>{
             {"/tmp/a b/verbs.db", "file:///tmp/a%20b/verbs.db"},
             {"/tmp/100%/x#y?z", "file:///tmp/100%25/x%23y%3Fz"},
             {"/tmp/élan", "file:///tmp/%C3%A9lan"},
             {"/tmp/\xff\xfe name", "file:///tmp/%FF%FE%20name"}, // not UTF-8: bytes kept
         }) {
        auto url = kit::URL::fileURLWithPath(c.path);
        EXPECT_EQ(url.absoluteString(), c.absolute);
        auto parsed = kit::URL::fromString(c.absolute);
        ASSERT_TRUE(parsed) << c.absolute;
        EXPECT_EQ(parsed->path(), c.path);
        EXPECT_TRUE(parsed->isFileURL());
    }
    EXPECT_FALSE(kit::URL::fromString(""));
    EXPECT_FALSE(kit::URL::fromString("no scheme here"));
    EXPECT_FALSE(kit::URL::fromString("file:///bad%zz"));
    auto web = kit::URL::fromString("https://example.org/app/x?mt=8");
    ASSERT_TRUE(web);
    EXPECT_EQ(web->absoluteString(), "https://example.org/app/x?mt=8");
    EXPECT_EQ(kit::URL::fileURLWithPath("/a/b").appendingPathComponent("c.plist").path(), "/a/b/c.plist");
    // A URL given as text must already be encoded, so a raw space is refused; fileURLWithPath
    // differs because it takes a plain path and encodes it.
    EXPECT_FALSE(kit::URL::fromString("https://example.org/a b"));
    // Paths change before the query, encoded; the query stays.
    auto page = web->appendingPathComponent("é b");
    EXPECT_EQ(page.absoluteString(), "https://example.org/app/x/%C3%A9%20b?mt=8");
    EXPECT_EQ(page.path(), "/app/x/é b");
    // Takes off the whole component "é b" with its slash, which leads back to the URL that page
    // was made from.
    EXPECT_EQ(page.deletingLastPathComponent().absoluteString(), "https://example.org/app/x?mt=8");
    auto mail = kit::URL::fromString("mailto:support@example.org?subject=French%20Verbs");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->scheme(), "mailto");
    // A scheme without "//" keeps its text as given: %20 is neither decoded nor encoded a second
    // time.
    EXPECT_EQ(mail->absoluteString(), "mailto:support@example.org?subject=French%20Verbs");
}

TEST(Locale, PreferredLanguagesFromEnvironment) {
    struct Case {
        // A null pointer stands for a variable that is not set at all.
        const char* language;
        const char* lcAll;
        const char* lang;
        std::vector<std::string> expected;
        std::string region;
    };
    // LANGUAGE is a list that comes before the locale's own language, so "fr:en_GB" with de_DE
    // gives three entries, while the region is still DE, from the locale. LC_ALL overrides LANG.
    // In the "C" locale LANGUAGE is ignored and the list is empty, and "nl" names no region.
    for (const Case& c : std::vector<Case>{
             {nullptr, nullptr, "de_DE.UTF-8", {"de-DE"}, "DE"},
             {"fr:en_GB", nullptr, "de_DE.UTF-8", {"fr", "en-GB", "de-DE"}, "DE"},
             {nullptr, "pt_BR.UTF-8", "de_DE.UTF-8", {"pt-BR"}, "BR"},
             {"fr", nullptr, "C", {}, ""},
             {nullptr, nullptr, "nl", {"nl"}, ""},
         }) {
        // Sets or removes each variable for every case, LC_MESSAGES among them, so that neither
        // the case before nor the machine's own settings can change the result.
        auto set = [](const char* name, const char* value) {
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        };
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", nullptr);
        set("LANG", c.lang);
        EXPECT_EQ(kit::Locale::preferredLanguages(), c.expected) << c.lang;
        EXPECT_EQ(kit::Locale::currentRegionCode(), c.region) << c.lang;
    }
    // The override takes the place of the environment, where LANG is still "nl" from the last
    // case; nullopt withdraws it.
    kit::Locale::setPreferredLanguagesForTesting(std::vector<std::string>{"tr-TR"});
    EXPECT_EQ(kit::Locale::preferredLanguages(), std::vector<std::string>{"tr-TR"});
    kit::Locale::setPreferredLanguagesForTesting(std::nullopt);
}

TEST(LocalizedStrings, ParsesTablesWithCommentsAndEscapes) {
    // A raw string, so the backslash sequences reach the parser as they stand and are not turned
    // into characters by the compiler.
    auto entries = kit::parseStringsTable(R"(/* A comment */
"common.ok" = "OK";
// another
"quote" = "He said \"oui\"\n";
"unicode" = "caf\U00e9";
"apostrophe" = "l'été";
)");
    ASSERT_EQ(entries.size(), 4u);
    // The entries are a list of pairs in the order of the table, so they can be checked by
    // position; neither style of comment yields one.
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>{"common.ok", "OK"}));
    EXPECT_EQ(entries[1].second, "He said \"oui\"\n");
    EXPECT_EQ(entries[2].second, "café");
    EXPECT_EQ(entries[3].second, "l'été");
}

TEST(LocalizedStrings, LooksUpThePackageTableAndFallsBackToTheKey) {
    EXPECT_EQ(kit::localizedString("common.ok"), "OK");
    // An unknown key is returned as it is, so a missing translation shows up as its key and not as
    // blank text.
    EXPECT_EQ(kit::localizedString("no.such.key"), "no.such.key");
}

TEST(LocalizedStrings, FormatsLogLines) {
    EXPECT_EQ(kit::format("An error occurred when reading list of verbs: %@ (%d)",
                          {std::string("no such table: verb"), std::int64_t{1}}),
              "An error occurred when reading list of verbs: no such table: verb (1)");
    // "%%" uses up no argument, so the 3 is still there for %ld.
    EXPECT_EQ(kit::format("100%% of %ld", {std::int64_t{3}}), "100% of 3");
    // A placeholder with no argument left is replaced by nothing.
    EXPECT_EQ(kit::format("missing %@", {}), "missing ");
}

TEST(JSONSerialization, WritesOrderedObjectsAndReadsBack) {
    // Takes a list of pairs, so "z" stays ahead of "a"; a Dictionary would be written in key
    // order, as is checked further down.
    std::string json = kit::JSONSerialization::orderedObject(
        {{"z", Value("s'asseoir \"x\"\n")}, {"a", Value(kit::Array{Value(1), Value(true), Value()})}});
    EXPECT_EQ(json, R"({"z":"s'asseoir \"x\"\n","a":[1,true,null]})");
    auto parsed = kit::JSONSerialization::valueWithString(json);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed->find("z"), Value("s'asseoir \"x\"\n"));
    EXPECT_FALSE(kit::JSONSerialization::valueWithString("{\"a\":"));

    // Dictionaries in key order; control characters escaped, other text as it stands;
    // numbers that JSON cannot hold as null.
    EXPECT_EQ(kit::JSONSerialization::stringWithValue(Value(
                  kit::Dictionary{{"b", Value(0.1)}, {"a", Value("été\x01")}, {"c", Value(std::nan(""))}})),
              R"({"a":"été\u0001","b":0.1,"c":null})");
    // Text that is not UTF-8 has no JSON form.
    EXPECT_EQ(kit::JSONSerialization::orderedObject({{"french", Value("\xff\xfe")}}), "");
    // Balanced brackets, so only the depth can be the ground for refusing this text, and that must
    // happen before the recursion uses up the stack.
    std::string deep = std::string(50'000, '[') + std::string(50'000, ']');
    EXPECT_FALSE(kit::JSONSerialization::valueWithString(deep));
    // 18446744073709551615 is 2^64 - 1, too large for a signed 64-bit integer, so it is read as a
    // double; -1 stays an integer.
    EXPECT_EQ(kit::JSONSerialization::valueWithString("[18446744073709551615, -1]"),
              Value(kit::Array{Value(18446744073709551615.0), Value(-1)}));
}

TEST(Bundle, FindsResourcesAndTheInformationList) {
    auto& bundle = kit::Bundle::main();
    EXPECT_TRUE(bundle.pathForResource("Info", "plist"));
    EXPECT_FALSE(bundle.pathForResource("missing", "db"));
    // CMake writes a CMakeCache.txt in its build folder, so one level up there may be a real file;
    // a name that climbs out of the resources must still find nothing.
    EXPECT_FALSE(bundle.pathForResource("../CMakeCache", "txt"));
    const Value* version = bundle.objectForInfoDictionaryKey("CFBundleShortVersionString");
    // The pointer is tested first because the key may be absent, and the line after reads through
    // it.
    ASSERT_TRUE(version && version->asString());
    EXPECT_FALSE(version->asString()->empty());
    EXPECT_EQ(bundle.bundleIdentifier(), "com.quorvan.frenchverbs");
}

TEST(Unicode, TellsWellFormedTextFromEveryKindOfMalformedSequence) {
    // The valid texts cover sequences of one to four bytes. Among the invalid ones, C0 AF and E0
    // 80 AF would both decode to U+002F, the slash, which has a one-byte form; ED A0 80 would be
    // U+D800 and F4 90 80 80 would be U+110000.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain ASCII", true},
        {"\xC3\xA9t\xC3\xA9", true},     // été
        {"\xE2\x82\xAC", true},          // €, three bytes
        {"\xF0\x9F\x98\x80", true},      // four bytes
        {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF, the last code point
        {"\xFF", false},                 // never a lead byte
        {"\x80", false},                 // a continuation byte alone
        {"\xC3(", false},                // a lead byte without its continuation
        {"caf\xC3", false},              // cut off at the end
        {"\xE2\x82", false},             // cut off inside three bytes
        {"\xC0\xAF", false},             // overlong two-byte form
        {"\xE0\x80\xAF", false},         // overlong three-byte form
        {"\xED\xA0\x80", false},         // a surrogate
        {"\xF4\x90\x80\x80", false},     // above U+10FFFF
        {"\xF8\x88\x80\x80\x80", false}, // five-byte form
    };
    for (auto& [text, valid] : cases)
        EXPECT_EQ(kit::Unicode::isWellFormed(text), valid) << testing::PrintToString(text);
}

TEST(Unicode, CaseMappingNormalisationAndOrderIgnoreTheLocale) {
    // A Turkish locale would give "İ" for "i"; the mapping here is the same everywhere.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    // The result may be longer than the input, as "ß" becomes "SS", and a byte that is not UTF-8
    // comes out as U+FFFD, whose bytes are EF BF BD.
    const std::vector<std::pair<std::string, std::string>> upper = {
        {"t", "T"}, {"i", "I"}, {"é", "É"}, {"ß", "SS"},
        {"œ", "Œ"}, {"", ""},   {"1", "1"}, {"\xff", "\xEF\xBF\xBD"}};
    for (const auto& [text, expected] : upper)
        EXPECT_EQ(kit::Unicode::uppercased(text), expected) << text;
    QLocale::setDefault(QLocale::c());

    // CC 81 is the combining acute accent U+0301; with the E before it, it forms the single
    // character U+00C9.
    EXPECT_EQ(kit::Unicode::precomposed("E\xCC\x81"), "É");
    EXPECT_EQ(kit::Unicode::precomposed("abc"), "abc");

    // Scalar values after NFC: no collation, no folding; a decomposed É sorts with the composed one.
    std::vector<std::string> letters = {"É",
                                        "Z",
                                        "a",
                                        "",
                                        "E\xCC\x81"
                                        "b",
                                        "A",
                                        "E",
                                        "Œ"};
    // É is U+00C9, so it follows "a" (U+0061) and precedes Œ (U+0152). Compared without composing
    // first, the E with a separate accent would land next to the plain "E", ahead of "Z".
    std::stable_sort(letters.begin(), letters.end(), kit::Unicode::precedesInCodePointOrder);
    EXPECT_EQ(letters, (std::vector<std::string>{"", "A", "E", "Z", "a", "É",
                                                 "E\xCC\x81"
                                                 "b",
                                                 "Œ"}));
    // Neither spelling comes before the other, so they count as equal. Sorting needs this: an
    // order that said yes both ways would break std::stable_sort.
    EXPECT_FALSE(kit::Unicode::precedesInCodePointOrder("É", "E\xCC\x81"));
    EXPECT_FALSE(kit::Unicode::precedesInCodePointOrder("E\xCC\x81", "É"));

    EXPECT_EQ(kit::Unicode::graphemeClusterCount("mangeons"), 8u);
    // Six bytes and four code points, but three characters to a reader.
    EXPECT_EQ(kit::Unicode::graphemeClusterCount("e\xCC\x81t\xC3\xA9"), 3u) << "é written both ways";
    // Two regional indicators of four bytes each join into one cluster.
    EXPECT_EQ(kit::Unicode::graphemeClusterCount("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7"), 1u) << "a flag";
    EXPECT_EQ(kit::Unicode::graphemeClusterCount(""), 0u);
}

TEST(TextFile, ReadsUtf8WithoutItsByteOrderMarkAndFailsWithTheReason) {
    test::TemporaryFolder folder;
    // Returns the path so that a call can stand where a path is wanted. Binary mode keeps the
    // bytes exact, and the stream is closed before the path is handed on.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
        return folder.file(name);
    };
    // The three bytes EF BB BF are the byte order mark and must not appear in the text; the C3 AA
    // after them is the ê.
    EXPECT_EQ(kit::readTextFile(write("bom.txt", "\xEF\xBB\xBF\xC3\xAAtre")), "\xC3\xAAtre");
    EXPECT_EQ(kit::readTextFile(write("plain.txt", "avoir\n")), "avoir\n");
    EXPECT_EQ(kit::readTextFile(write("empty.txt", "")), "");

    // The codes are errno values. In Latin-1 EA is "ê", but in UTF-8 it opens a sequence of three
    // bytes and "t" cannot continue it, hence EILSEQ.
    const std::vector<std::pair<std::string, int>> failures = {
        {folder.file("missing.txt"), ENOENT},
        {write("latin1.txt", "\xEAtre"), EILSEQ},
    };
    for (auto& [path, code] : failures) {
        try {
            kit::readTextFile(path);
            // ADD_FAILURE does not leave the test, so the other path is still tried.
            ADD_FAILURE() << "read " << path;
        } catch (const kit::Error& error) {
            EXPECT_EQ(error.domain(), "NSCocoaErrorDomain");
            EXPECT_EQ(error.code(), code) << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

TEST(MainQueue, DeferredWorkRunsOnTheEventLoopAfterItsDelay) {
    std::vector<int> order;
    // Queued ahead of the work without delay, so the order 1, 2 comes from the delay and not from
    // the order of the calls.
    kit::MainQueue::asyncAfter(0.1, [&] { order.push_back(2); });
    kit::MainQueue::async([&] { order.push_back(1); });
    // async must not run its closure on the spot, even when called on the main thread.
    EXPECT_TRUE(order.empty());
    // Stops at half of the 0.1 second delay; the later 0.15 seconds bring the total to 0.2, well
    // past it.
    kit::MainQueue::runFor(0.05);
    EXPECT_EQ(order, std::vector<int>{1});
    kit::MainQueue::runFor(0.15);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(FileManager, AttributesTellFilesFoldersAndLinksApart) {
    test::TemporaryFolder folder;
    auto& files = kit::FileManager::defaultManager();
    std::ofstream(folder.file("file")) << "12345";
    std::filesystem::create_directory(folder.file("folder"));
    std::filesystem::create_symlink(folder.file("folder"), folder.file("link"));
    EXPECT_EQ(files.attributesOfItemAtPath(folder.file("file")).type, kit::FileType::Regular);
    EXPECT_EQ(files.attributesOfItemAtPath(folder.file("file")).size, 5u);
    EXPECT_EQ(files.attributesOfItemAtPath(folder.file("folder")).type, kit::FileType::Directory);
    // The link points to a folder, yet its own type is reported; following it would give
    // Directory.
    EXPECT_EQ(files.attributesOfItemAtPath(folder.file("link")).type, kit::FileType::SymbolicLink);
    EXPECT_THROW(files.attributesOfItemAtPath(folder.file("missing")), kit::Error);
}

TEST(DeviceReport, MachineAndSystemComeFromTheFilesAsTheDesktopKeepsThem) {
    struct Case {
        // Paths as on a real system, each with its content; they are written beneath a temporary
        // root.
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::string> machine;
        std::optional<std::string> system;
    };
    const std::string dmi = "/sys/class/dmi/id/";
    // Values are trimmed, and vendor and product are joined by a space. In the first case
    // VERSION_ID gives "12" and wins over the longer VERSION; the second has no VERSION_ID and
    // falls back to "rolling". nullopt means that nothing could be found out.
    const std::vector<Case> cases = {
        {{{dmi + "sys_vendor", "LENOVO\n"},
          {dmi + "product_name", "  ThinkPad X1 Carbon \n"},
          {"/proc/sys/kernel/arch", "x86_64\n"},
          {"/etc/os-release",
           "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nVERSION=\"12 (bookworm)\"\n"}},
         "LENOVO ThinkPad X1 Carbon",
         "Debian GNU/Linux 12"},
        // No DMI: the kernel's machine type; os-release in /usr/lib, single quotes, no VERSION_ID.
        {{{"/proc/sys/kernel/arch", "aarch64\n"},
          {"/usr/lib/os-release", "NAME='Arch Linux'\nVERSION=rolling\n"}},
         "aarch64",
         "Arch Linux rolling"},
        // A product name alone; an os-release without NAME is "Linux".
        {{{dmi + "product_name", "Virtual Machine\n"}, {"/etc/os-release", "ID=custom\n"}},
         "Virtual Machine",
         "Linux"},
        // Nothing readable at all.
        {{}, std::nullopt, std::nullopt},
    };
    auto& device = kit::Device::current();
    for (const auto& c : cases) {
        test::TemporaryFolder root;
        for (const auto& [path, text] : c.files) {
            // The strings are joined with + because path already starts with a slash; the /
            // operator of std::filesystem::path would drop the root when its right side is
            // absolute.
            std::filesystem::create_directories(std::filesystem::path(root.path() + path).parent_path());
            std::ofstream(root.path() + path) << text;
        }
        device.setSystemRootForTesting(root.path());
        EXPECT_EQ(device.machineIdentifier(), c.machine);
        EXPECT_EQ(device.operatingSystem(), c.system);
    }
    // Returns to the real system, where the texts are not known in advance, so it is checked only
    // that a machine type is found and is not empty.
    device.setSystemRootForTesting(std::nullopt);
    ASSERT_TRUE(device.machineIdentifier()) << "the kernel always knows its machine type";
    EXPECT_FALSE(device.machineIdentifier()->empty());
}
