/*
 * Builds the conjugation screen for tests, with a database to read from and ways to see what the
 * screen did. A test makes a VerbsDatabase, takes a verb from it, and passes the verb and the
 * queue either to ConjugationScreen, which shows them in a window, or to loadConjugationScreen,
 * which just loads the view. The analytics functions then read the log, and ConsoleCapture
 * collects what is printed.
 */
#include "support/ConjugationScreen.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/JSONSerialization.h"
#include "kit/foundation/MainQueue.h"
#include "kit/services/Analytics.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/ui/View.h"
#include "shell/AppDelegate.h"
#include "shell/StoryboardClasses.h"
#include "support/FixtureDatabase.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace test {

VerbsDatabase::VerbsDatabase() {
    std::filesystem::copy_file(kit::Bundle::main().resourcePath() + "/verbs.db", path);
    queue = kit::DatabaseQueue::create(path);
}

VerbsDatabase::VerbsDatabase(const std::string& sql) {
    createFixtureDatabase(path);
    // The extra statements run over a connection of their own, closed again before the queue opens
    // the file.
    if (!sql.empty())
        execSql(path, sql);
    queue = kit::DatabaseQueue::create(path);
}

VerbPtr VerbsDatabase::verb(const std::string& french) const {
    std::string quoted;
    // Doubles each quote for the SQL literal: s'asseoir becomes s''asseoir.
    for (char c : french)
        quoted += c == '\'' ? std::string("''") : std::string(1, c);
    auto rows =
        querySql(path, "SELECT _id, french, english, german FROM verb WHERE french = '" + quoted + "'");
    if (rows.empty())
        throw std::runtime_error("no verb " + french);
    auto verb = std::make_shared<Verb>();
    verb->id = std::stoll(rows[0][0]);
    verb->french = rows[0][1];
    // querySql gives an SQL null as the text "NULL", which must not reach the screen as a
    // translation.
    verb->english = rows[0][2] == "NULL" ? "" : rows[0][2];
    verb->german = rows[0][3] == "NULL" ? "" : rows[0][3];
    return verb;
}

ConjugationScreen::ConjugationScreen(VerbPtr verb, std::shared_ptr<kit::DatabaseQueue> queue, double width,
                                     bool peeking) {
    registerStoryboardClasses();
    AppDelegate().setupAppearance(); // the bars and selector as the app's launch sets them
    navigation = kit::Storyboard::named("Main")->instantiateViewController("detailNavigation");
    auto* nav = dynamic_cast<kit::NavigationController*>(navigation.get());
    screen = dynamic_cast<VerbDetailTableViewController*>(nav->topViewController());
    // The queue, verb and peeking flag are handed over before the window shows the screen, since
    // loading the view already uses them.
    screen->queue = std::move(queue);
    screen->selectedVerb = std::move(verb);
    screen->isPeeking = peeking;
    // Sized before it is shown, so the first layout has the width that decides between cards and
    // table.
    window.resize({width, 720});
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    settle();
}

void ConjugationScreen::settle(double seconds) {
    // Laid out once so that pending work finds real sizes, and again afterwards because that work
    // may have changed the views.
    window.view()->layoutIfNeeded();
    kit::MainQueue::runFor(seconds);
    window.view()->layoutIfNeeded();
}

bool ConjugationScreen::saveScreenshot(const std::string& name) {
    settle(0.05);
    // Next to the resources folder, not in it; mkpath makes the folder when it is missing and
    // accepts one that exists.
    const std::string folder = kit::Bundle::main().resourcePath() + "/../screenshots";
    QDir().mkpath(QString::fromStdString(folder));
    return window.widget()->grab().save(QString::fromStdString(folder + "/" + name + ".png"));
}

LoadedScreen loadConjugationScreen(VerbPtr verb, std::shared_ptr<kit::DatabaseQueue> queue, bool peeking,
                                   bool runPendingWork) {
    registerStoryboardClasses();
    LoadedScreen loaded;
    loaded.navigation = kit::Storyboard::named("Main")->instantiateViewController("detailNavigation");
    loaded.screen = dynamic_cast<VerbDetailTableViewController*>(
        static_cast<kit::NavigationController*>(loaded.navigation.get())->topViewController());
    loaded.screen->queue = std::move(queue);
    loaded.screen->selectedVerb = std::move(verb);
    loaded.screen->isPeeking = peeking;
    // Loads the view without a window, after the properties are set; no layout is asked for here.
    loaded.screen->loadViewIfNeeded();
    if (runPendingWork)
        kit::MainQueue::runFor(0); // the history record and the announcement follow at the next turn
    return loaded;
}

void clearAnalytics() {
    std::filesystem::remove(kit::Analytics::logFilePath());
}

std::vector<LoggedEvent> analyticsEvents() {
    std::vector<LoggedEvent> events;
    std::ifstream in(kit::Analytics::logFilePath());
    for (std::string line; std::getline(in, line);) {
        auto record = kit::JSONSerialization::valueWithString(line);
        if (!record || !record->find("event"))
            continue;
        LoggedEvent event{*record->find("event")->asString(), {}};
        if (auto* parameters = record->find("parameters"); parameters && parameters->asDictionary())
            event.parameters = *parameters->asDictionary();
        events.push_back(std::move(event));
    }
    return events;
}

std::vector<LoggedEvent> analyticsEvents(const std::string& name) {
    auto all = analyticsEvents();
    std::vector<LoggedEvent> named;
    // Keeps the order of the log; a name that was never logged gives an empty list.
    for (auto& event : all)
        if (event.name == name)
            named.push_back(event);
    return named;
}

// rdbuf installs the new buffer and returns the old one. captured_ is declared before previous_,
// so it is already built when its buffer is taken.
ConsoleCapture::ConsoleCapture() : previous_(std::cout.rdbuf(captured_.rdbuf())) {}

// Restored before captured_ is destroyed, or std::cout would keep a pointer to a dead buffer.
// Captures that overlap must end in the reverse of the order they began.
ConsoleCapture::~ConsoleCapture() {
    std::cout.rdbuf(previous_);
}

} // namespace test
