/*
 * Sends key events to shown widgets and checks the focus ring, key commands, the keys used during
 * a search, and the keys that close a window or quit. Focus and shortcuts depend on the active
 * window, so each test waits for its window to become active before it sends keys. One fixture
 * offers a search bar and two buttons; the other is a search screen with a table of results and a
 * log of its callbacks.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SearchController.h"
#include "kit/controllers/TableViewController.h"
#include "kit/controllers/Window.h"
#include "kit/ui/Button.h"
#include "kit/ui/KeyCommand.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kit;

namespace {

// Activation comes from the window system through the event loop, so this processes events in
// slices of up to 10 ms, for about 2 seconds at most. The assertion at the end returns from this
// helper only: the calling test is marked as failed but goes on.
void waitUntilActive(Window& window) {
    window.makeKeyAndVisible();
    QElapsedTimer clock;
    clock.start();
    while (QApplication::activeWindow() != window.widget() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(QApplication::activeWindow(), window.widget());
}

// The ring the focused widget shows, if any.
QWidget* ringOf(QWidget* widget) {
    // Looks at direct children only, so a ring on a nested widget is not taken for this widget's
    // own.
    auto* ring = widget->findChild<QWidget*>(QStringLiteral("kitFocusRing"), Qt::FindDirectChildrenOnly);
    // A ring that exists but is hidden counts as no ring.
    return ring && ring->isVisible() ? ring : nullptr;
}

// A screen with two buttons and a search bar.
struct Controls {
    std::shared_ptr<ViewController> screen = std::make_shared<ViewController>();
    std::shared_ptr<Button> first = Button::make(Button::ButtonType::System);
    std::shared_ptr<Button> second = Button::make(Button::ButtonType::System);
    std::shared_ptr<SearchBar> search = std::make_shared<SearchBar>();
    Window window;

    Controls() {
        first->setTitle("First");
        first->setFrame({10, 60, 120, 40});
        second->setTitle("Second");
        second->setFrame({140, 60, 120, 40});
        search->setFrame({0, 0, 400, SearchBar::height});
        screen->view()->addSubview(search);
        screen->view()->addSubview(first);
        screen->view()->addSubview(second);
        window.setRootViewController(screen);
        window.resize({400, 300});
    }
};

TEST(FocusRingTest, KeyboardFocusIsRingedInsideTheWidgetInTheHighlightColour) {
    Controls ui;
    waitUntilActive(ui.window);
    QWidget* first = ui.first->widget();
    QWidget* second = ui.second->widget();

    // The focus reason decides whether a button gets a ring, so it is given explicitly here and
    // below.
    first->setFocus(Qt::TabFocusReason);
    QWidget* ring = ringOf(first);
    ASSERT_NE(ring, nullptr);
    // A child's geometry is in its parent's coordinates, so equality with rect() means the ring
    // covers the button exactly and does not reach outside it.
    EXPECT_EQ(ring->geometry(), first->rect());
    QImage image = first->grab().toImage();
    // The grabbed image is in device pixels while the ring is measured in points. At a ratio of 2,
    // points 1 and 3 are read at pixels 2 and 6.
    const int scale = int(image.devicePixelRatio());
    const QColor highlight = first->palette().color(QPalette::Active, QPalette::Highlight);
    // Point 1 lies within the stroke, which runs from 0 to 2, and point 3 lies just past it. Half
    // the height keeps the sample away from the corners.
    EXPECT_EQ(image.pixelColor(1 * scale, image.height() / 2).name(), highlight.name()) << "a 2-point stroke";
    EXPECT_EQ(image.pixelColor(3 * scale, image.height() / 2), QColor(Qt::white))
        << "a white line inside, for backgrounds of the highlight's colour";
    EXPECT_NE(image.pixelColor(0, 0).name(), highlight.name()) << "round corners";

    // Tab moves the ring with the focus.
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_TRUE(second->hasFocus());
    EXPECT_NE(ringOf(second), nullptr);
    EXPECT_EQ(ringOf(first), nullptr);

    // A click or the window coming to the front focuses without a ring; a text field is
    // ringed however it got the focus, but not when the window comes to the front.
    first->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(ringOf(first), nullptr);
    EXPECT_EQ(ringOf(second), nullptr);
    second->clearFocus();
    second->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(ringOf(second), nullptr);
    QLineEdit* field = ui.search->lineEdit();
    field->setFocus(Qt::MouseFocusReason);
    EXPECT_NE(ringOf(field), nullptr);
}

TEST(KeyCommandTest, ShortcutsRunWhileTheirViewIsShownWhereverTheFocusIs) {
    Controls ui;
    std::vector<std::string> log;
    // The KeyCommand is a temporary that ends with this statement, so whatever addTo attaches to
    // the view has to work without it.
    KeyCommand(KeyCommand::StandardKey::Find, [&] { log.push_back("find"); }).addTo(*ui.screen->view());
    KeyCommand("d", KeyCommand::Control, [&] { log.push_back("ctrl+d"); }).addTo(*ui.screen->view());
    waitUntilActive(ui.window);
    ui.second->widget()->setFocus(Qt::TabFocusReason);

    QTest::keyClick(ui.second->widget(), Qt::Key_F, Qt::ControlModifier);
    // The standard Find command also answers to a keyboard's own Find key, which gives the second
    // "find".
    QTest::sendKeyEvent(QTest::Click, ui.second->widget(), Qt::Key_Find, QString(), Qt::NoModifier);
    QTest::keyClick(ui.second->widget(), Qt::Key_D, Qt::ControlModifier);
    QTest::keyClick(ui.second->widget(), Qt::Key_F);
    // Four keys give three entries, because the plain F without Control runs nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"find", "find", "ctrl+d"}));

    // Under a presented sheet the keys belong to the sheet.
    ui.screen->present(std::make_shared<ViewController>(), false);
    // Goes to whichever widget has the focus now, since the buttons lie under the sheet.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(log.size(), 3u) << "a covered screen's command ran";
    ui.screen->dismiss(false);
    QTest::keyClick(ui.second->widget(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(log.size(), 4u);
    // Drops the entry just added, so the last check can again compare with 3.
    log.pop_back();

    ui.screen->view()->setHidden(true);
    // Sent to the window's widget, as the button is hidden along with its screen.
    QTest::keyClick(ui.window.widget(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(log.size(), 3u) << "a hidden screen's commands rest";
}

// Five rows give the Down key a second row to move to.
class Results : public TableViewController {
public:
    int numberOfRows(TableView&, int) override { return 5; }
};

class Searching : public ViewController, public SearchResultsUpdating, public SearchBarDelegate {
public:
    std::shared_ptr<Results> results = std::make_shared<Results>();
    std::shared_ptr<SearchController> search;
    std::vector<std::string> log;
    // The search exists only once the view has loaded, so the test shows the window before it uses
    // the bar.
    void viewDidLoad() override {
        search = std::make_shared<SearchController>(results);
        search->setSearchResultsUpdater(this);
        search->searchBar()->setDelegate(this);
        definesPresentationContext = true;
        navigationItem().setSearchController(search);
    }
    void updateSearchResults(SearchController& controller) override {
        log.push_back("update:" + controller.searchBar()->text());
    }
    // Text changes are not logged by this delegate, so a cancel leaves just two entries: this one
    // and the update that follows.
    void cancelButtonClicked(SearchBar&) override { log.push_back("cancel"); }
};

TEST(SearchKeysTest, EscapeCancelsTheSearchAndDownGoesIntoTheResults) {
    Window window;
    auto screen = std::make_shared<Searching>();
    window.setRootViewController(std::make_shared<NavigationController>(screen));
    waitUntilActive(window);
    auto* bar = screen->search->searchBar();
    bar->becomeFirstResponder();
    QLineEdit* field = bar->lineEdit();
    QTest::keyClicks(field, "man");
    ASSERT_TRUE(screen->results->isVisible());

    // Down moves the keyboard onto the first result; Up there stays in the results.
    QTest::keyClick(field, Qt::Key_Down);
    auto& table = *screen->results->tableView;
    EXPECT_TRUE(table.widget()->hasFocus());
    // The first number is the section and the second the row: Down changes {0, 0} into {0, 1}.
    EXPECT_EQ(table.focusedRow(), (IndexPath{0, 0}));
    QTest::keyClick(table.widget(), Qt::Key_Down);
    EXPECT_EQ(table.focusedRow(), (IndexPath{0, 1}));

    // Escape does what the cancel button does, in the field and in the results.
    for (QWidget* where : {static_cast<QWidget*>(field), table.widget()}) {
        // The first pass uses the search still running from above. Its Escape ends that search, so
        // the second pass starts a new one and moves into the table again.
        if (!screen->search->isActive()) {
            bar->becomeFirstResponder();
            QTest::keyClicks(field, "man");
            QTest::keyClick(field, Qt::Key_Down);
        }
        // The Down key left the focus in the table, so the field has to take it back before its
        // own Escape is tested.
        if (where == field)
            bar->becomeFirstResponder();
        // Typing has logged updates, which must not mix with those of the cancel.
        screen->log.clear();
        QTest::keyClick(where, Qt::Key_Escape);
        EXPECT_EQ(bar->text(), "");
        EXPECT_FALSE(screen->search->isActive());
        EXPECT_FALSE(screen->results->isVisible());
        EXPECT_EQ(screen->log, (std::vector<std::string>{"cancel", "update:"}));
        EXPECT_FALSE(field->hasFocus());
    }
}

// Last in this file: quitting closes every window of the process.
TEST(WindowKeysTest, CtrlWClosesTheWindowAndCtrlQQuits) {
    {
        // The inner scope destroys this window before the next fixture is built, so each key is
        // tested on a window of its own.
        Controls ui;
        waitUntilActive(ui.window);
        QTest::keyClick(ui.first->widget(), Qt::Key_W, Qt::ControlModifier);
        // Closing hides the window but leaves the object usable, so it can still be asked.
        EXPECT_FALSE(ui.window.isVisible());
    }
    Controls ui;
    waitUntilActive(ui.window);
    QTest::keyClick(ui.first->widget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(ui.window.isVisible());
}

} // namespace
