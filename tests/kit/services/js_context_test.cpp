/*
 * Runs small scripts through kit::JSContext and checks the string forms that come back, what an
 * exception handler is told, how far contexts are kept apart and how long values live. The first
 * test depends on process-wide state: it expects the script libraries to be unmapped still, so a
 * context made earlier in the process would make it fail. The other tests build their own contexts
 * and share nothing in this code.
 */
#include "kit/services/JSContext.h"
#include "support/AppFixture.h"
#include "support/AppLaunch.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// First in this file: no context may have been made before it.
TEST(JSContextTest, TheEngineLoadsWithTheFirstContextNotAtLaunch) {
    // The same two names are looked up before and after the first context. A misspelt name would
    // pass the check at launch but fail the later one.
    const std::vector<std::string> libraries = {"libjavascriptcoregtk-4.1.so", "libkitscript.so"};
    test::AppFixture app;
    test::AppLaunch launch;
    ASSERT_TRUE(launch.answer);
    ASSERT_FALSE(kit::JSContext::isEngineLoaded());
    for (const auto& library : libraries)
        EXPECT_FALSE(test::libraryIsMapped(library)) << library << " is loaded at launch";

    kit::JSContext context;
    EXPECT_TRUE(kit::JSContext::isEngineLoaded());
    EXPECT_EQ(context.evaluateScript("[1, 2].join('+')").toString(), "1+2");
    for (const auto& library : libraries)
        EXPECT_TRUE(test::libraryIsMapped(library)) << library << " is not what the module loads";
}

TEST(JSContextTest, EvaluatesModernScriptsAndGivesStringForms) {
    kit::JSContext context;
    // A top-level var becomes a property of the global object, so the next call, which is a
    // separate script, can still use engine.
    context.evaluateScript("var engine = { render: (t, d) => t.split('{{x}}').join(d.x) };");
    // A multi-line template literal with accents, an apostrophe and a non-BMP character.
    EXPECT_EQ(
        context.evaluateScript("engine.render(`<p>{{x}}</p>\n{{x}} 🙂`, {\"x\": \"s'asseoir être\"});")
            .toString(),
        "<p>s'asseoir être</p>\ns'asseoir être 🙂");
    EXPECT_EQ(context.evaluateScript("1 + 2").toString(), "3");
    // The expected text is built with a length of 3, because a std::string made from the literal
    // alone would end at the NUL and hold just "a".
    EXPECT_EQ(context.evaluateScript("'a' + String.fromCharCode(0) + 'b'").toString(),
              std::string("a\0b", 3));
    EXPECT_EQ(context.evaluateScript("null").toString(), "null");
    EXPECT_EQ(context.evaluateScript("var unused = 1;").toString(), "undefined");
}

TEST(JSContextTest, EveryExceptionReachesTheHandlerAndEvaluationGoesOn) {
    kit::JSContext context;
    std::vector<std::string> reported;
    kit::JSContext* seen = nullptr;
    context.setExceptionHandler([&](kit::JSContext& c, const kit::JSValue& exception) {
        seen = &c;
        reported.push_back(exception.toString());
    });

    context.evaluateScript("var counter = 1;");
    kit::JSValue failed = context.evaluateScript("missing();");
    EXPECT_EQ(failed.toString(), "undefined");
    // The increment runs before the throw, so counter goes from 1 to 2 and keeps that value. The
    // next script fails to parse, so none of it runs.
    context.evaluateScript("counter += 1; throw new Error('second');");
    context.evaluateScript("this is not a script");
    EXPECT_EQ(context.evaluateScript("counter").toString(), "2");

    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], "ReferenceError: Can't find variable: missing");
    EXPECT_EQ(reported[1], "Error: second");
    // With position 0, rfind can match only at the very start, so this is a prefix test. The rest
    // of the message is the engine's own wording.
    EXPECT_EQ(reported[2].rfind("SyntaxError", 0), 0u) << reported[2];
    EXPECT_EQ(seen, &context);
}

// The contexts share one engine; what a script defines or changes stays in its own context,
// whether that one is still alive or already gone.
TEST(JSContextTest, EveryContextStartsWithAGlobalObjectOfItsOwn) {
    const char* meddle = "var Mustache = { render: () => 'stale' }; leaked = 1; "
                         "Array.prototype.join = () => 'changed'; Object.prototype.extra = 2;";
    // The probe joins its parts with Array.prototype.join, so a leaked override would turn the
    // whole result into "changed".
    const char* probe = "[typeof Mustache, typeof leaked, [1, 2].join('+'), typeof ({}).extra].join(' ')";
    const std::string fresh = "undefined undefined 1+2 undefined";
    auto first = std::make_unique<kit::JSContext>();
    first->evaluateScript(meddle);
    // Shows that the meddling took hold in its own context; without this, the fresh results below
    // would prove nothing.
    EXPECT_EQ(first->evaluateScript("[1, 2].join('+')").toString(), "changed");
    kit::JSContext alongside;
    EXPECT_EQ(alongside.evaluateScript(probe).toString(), fresh);
    first.reset();
    kit::JSContext after;
    EXPECT_EQ(after.evaluateScript(probe).toString(), fresh);
}

TEST(JSContextTest, ExceptionsWithoutHandlerAreSwallowed) {
    kit::JSContext context;
    EXPECT_EQ(context.evaluateScript("throw 'plain';").toString(), "undefined");
    EXPECT_EQ(context.evaluateScript("'still running'").toString(), "still running");
}

TEST(JSContextTest, ValuesOutliveTheirContextAndSurviveCollection) {
    std::optional<kit::JSValue> kept;
    {
        kit::JSContext context;
        kept = context.evaluateScript("[1, 2, 3].map(n => n * 2)");
        // Churn the heap so that an unprotected value would be collected.
        context.evaluateScript(
            "var junk = []; for (var i = 0; i < 200000; i++) junk.push({ i: i }); junk = null;");
    }
    kit::JSValue copy = *kept;
    // From here on copy is the only handle, so the string form works only if the copy keeps the
    // array alive by itself.
    kept.reset();
    EXPECT_EQ(copy.toString(), "2,4,6");
}

TEST(JSContextTest, StringFormOfAThrowingObjectIsEmpty) {
    kit::JSContext context;
    EXPECT_EQ(context.evaluateScript("({ toString() { throw new Error('no'); } })").toString(), "");
}

} // namespace
