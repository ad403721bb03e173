#pragma once

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/Window.h"
#include "kit/data/DatabaseQueue.h"
#include "screens/VerbDetailTableViewController.h"
#include "store/Verb.h"
#include "support/TestEnvironment.h"

#include "kit/foundation/Value.h"

#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace test {

// A copy of the verb database the build made, in a folder of the test's own, so that what
// the screen writes (history, favourites) never reaches the packaged file.
struct VerbsDatabase {
    TemporaryFolder folder;
    std::string path = folder.file("verbs.db");
    std::shared_ptr<kit::DatabaseQueue> queue;

    VerbsDatabase();                                // the real verbs.db
    explicit VerbsDatabase(const std::string& sql); // a small fixture: the four tables, then `sql`

    // The verb with this infinitive, as a list row builds it (no forms loaded yet).
    VerbPtr verb(const std::string& french) const;
};

// The conjugation screen made from the app's storyboard inside its navigation controller, handed
// a verb, and shown in a window of the given width (wide: cards; narrow: the table).
struct ConjugationScreen {
    kit::Window window;
    std::shared_ptr<kit::ViewController> navigation;
    VerbDetailTableViewController* screen = nullptr;

    ConjugationScreen(VerbPtr verb, std::shared_ptr<kit::DatabaseQueue> queue, double width = 1100,
                      bool peeking = false);
    // Lays out and lets pending work run.
    void settle(double seconds = 0.02);
    // Saves the window under build/screenshots/.
    bool saveScreenshot(const std::string& name);
};

// A conjugation screen made from the storyboard and handed a verb, its view loaded (and so the
// verb loaded, recorded and announced) but not shown. Without `runPendingWork`, what waits for
// the next turn of the main loop has not run yet.
struct LoadedScreen {
    std::shared_ptr<kit::ViewController> navigation;
    VerbDetailTableViewController* screen = nullptr;
};
LoadedScreen loadConjugationScreen(VerbPtr verb, std::shared_ptr<kit::DatabaseQueue> queue,
                                   bool peeking = false, bool runPendingWork = true);

// The events the analytics client has recorded since the last clear.
struct LoggedEvent {
    std::string name;
    kit::Dictionary parameters;
};
void clearAnalytics();
std::vector<LoggedEvent> analyticsEvents();
std::vector<LoggedEvent> analyticsEvents(const std::string& name);

// What the code prints to the console while the capture lives.
class ConsoleCapture {
public:
    ConsoleCapture();
    ~ConsoleCapture();
    std::string text() const { return captured_.str(); }

private:
    std::ostringstream captured_;
    std::streambuf* previous_;
};

} // namespace test
