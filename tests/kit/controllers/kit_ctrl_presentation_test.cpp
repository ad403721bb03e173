/*
 * Covers what is shown over a screen: alerts and action sheets, the share sheet, and the side menu
 * drawer. A test presents one from a visible window, acts on it through a method or a key event,
 * runs the main queue until the transition is over, and then looks at frames, reports and what is
 * still presented. A recurring rule is that the presented screen goes first and handlers, dialogs
 * or completions follow. Save and print dialogs are replaced by functions set on the class, and
 * the fixture clears them after each test.
 */
#include "kit/controllers/ActivityViewController.h"
#include "kit/controllers/AlertController.h"
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/controllers/TableViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using Style = kit::ViewController::ModalPresentationStyle;

struct Screen {
    kit::Window window;
    std::shared_ptr<kit::ViewController> root = std::make_shared<kit::ViewController>();
    // The default width is one at which an action sheet becomes a popover; tests pass a narrow
    // width to get the other form.
    explicit Screen(double width = 1100) {
        window.setRootViewController(root);
        window.resize({width, 700});
        window.makeKeyAndVisible();
    }
    // Half a second covers an animated transition together with the handlers that run after it.
    void settle() { kit::MainQueue::runFor(0.5); }
};

TEST(Alerts, ActionHandlerRunsAfterTheAlertHasGone) {
    Screen s;
    auto alert = kit::AlertController::make("Title", "Message", kit::AlertController::Style::alert);
    int runs = 0;
    bool goneFirst = false;
    alert->addAction(kit::AlertAction::make("OK", kit::AlertAction::Style::normal, [&](kit::AlertAction& a) {
        // Counts the runs and notes whether the presenter was already free when the handler ran,
        // since looking afterwards could not show the order.
        ++runs;
        goneFirst = s.root->presentedViewController() == nullptr && a.title() == "OK";
    }));
    s.root->present(alert, true);
    s.settle();
    ASSERT_EQ(s.root->presentedViewController(), alert.get());
    alert->chooseAction(*alert->actions().front());
    // The second choice imitates a double click. Neither runs the handler at once, as the alert
    // has to go first, and after settling it has run a single time.
    alert->chooseAction(*alert->actions().front());
    EXPECT_EQ(runs, 0);
    s.settle();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(goneFirst);
}

TEST(Alerts, SheetIsAPopoverWhenWideAndShowsItsCancelButtonAndItsMarkedChoiceEitherWay) {
    // A desktop dialog always has its Cancel button, popover or not; it comes last.
    for (double width : {1100.0, 400.0}) {
        Screen screen(width);
        auto sheet =
            kit::AlertController::make(std::nullopt, std::nullopt, kit::AlertController::Style::actionSheet);
        // Added first on purpose: the expected lists below have it last, so the order comes from
        // the action's style and not from the order of adding.
        sheet->addAction(kit::AlertAction::make("Cancel", kit::AlertAction::Style::cancel));
        auto current = kit::AlertAction::make("1x", kit::AlertAction::Style::normal);
        current->setChecked(true);
        sheet->addAction(current);
        sheet->addAction(kit::AlertAction::make("Delete", kit::AlertAction::Style::destructive));
        sheet->popoverPresentationController().sourceView = screen.root->view();
        sheet->popoverPresentationController().sourceRect = {10, 10, 20, 20};
        screen.root->present(sheet, false);
        // 1100 gives a popover and 400 does not; the lists compared below are the same for both.
        EXPECT_EQ(sheet->presentationStyleInUse() == Style::popover, width > 700) << width;
        std::vector<std::string> shown, buttons;
        for (auto* action : sheet->shownActions())
            shown.push_back(action->title());
        // Reads the real buttons as well as the actions, because the mark is added to the button's
        // text: the action's title stays "1x" while the button says "✓ 1x".
        for (auto* button : sheet->view()->widget()->findChildren<QPushButton*>())
            buttons.push_back(button->text().toStdString());
        EXPECT_EQ(shown, (std::vector<std::string>{"1x", "Delete", "Cancel"})) << width;
        // The choice in force carries its mark.
        EXPECT_EQ(buttons, (std::vector<std::string>{"✓ 1x", "Delete", "Cancel"})) << width;
    }
}

TEST(Alerts, APopoverAnchoredOutOfSightStaysInTheWindow) {
    // A row scrolled away below the window's edge, or above it.
    for (double anchorY : {2000.0, -900.0}) {
        Screen screen;
        auto sheet =
            kit::AlertController::make("Clear?", std::nullopt, kit::AlertController::Style::actionSheet);
        sheet->addAction(kit::AlertAction::make("Clear", kit::AlertAction::Style::normal));
        sheet->addAction(kit::AlertAction::make("Cancel", kit::AlertAction::Style::cancel));
        sheet->popoverPresentationController().sourceView = screen.root->view();
        // The window is 700 high, so 2000 lies well below it, and -900 with a height of 44 ends at
        // -856, well above it.
        sheet->popoverPresentationController().sourceRect = {300, anchorY, 200, 44};
        screen.root->present(sheet, false);
        ASSERT_EQ(sheet->presentationStyleInUse(), Style::popover);
        const kit::Rect frame = sheet->view()->frame();
        // Both edges are checked, as moving the popover in from one side could push it out at the
        // other.
        EXPECT_GE(frame.minY(), 0) << anchorY;
        EXPECT_LE(frame.maxY(), 700) << anchorY;
    }
}

TEST(Alerts, EscapeChoosesTheCancelAction) {
    Screen s;
    auto alert = kit::AlertController::make("Title", std::nullopt, kit::AlertController::Style::alert);
    std::string chosen;
    alert->addAction(
        kit::AlertAction::make("OK", kit::AlertAction::Style::normal, [&](auto& a) { chosen = a.title(); }));
    alert->addAction(kit::AlertAction::make("Cancel", kit::AlertAction::Style::cancel,
                                            [&](auto& a) { chosen = a.title(); }));
    s.root->present(alert, false);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The key goes to the view around the alert, not to the alert or one of its buttons. sendEvent
    // delivers it before returning, but the handler still waits for the dismissal, hence the
    // settling.
    QCoreApplication::sendEvent(alert->view()->superview()->widget(), &escape);
    s.settle();
    EXPECT_EQ(chosen, "Cancel");
    EXPECT_EQ(s.root->presentedViewController(), nullptr);
}

TEST(Alerts, PopoverPointsAtItsBarItem) {
    kit::Window window;
    auto screen = std::make_shared<kit::ViewController>();
    auto item = std::make_shared<kit::BarButtonItem>("Share");
    screen->navigationItem().setRightBarButtonItem(item);
    window.setRootViewController(std::make_shared<kit::NavigationController>(screen));
    window.resize({1100, 700});
    window.makeKeyAndVisible();
    auto sheet = kit::AlertController::make("Speed", std::nullopt, kit::AlertController::Style::actionSheet);
    sheet->addAction(kit::AlertAction::make("1x", kit::AlertAction::Style::normal));
    // A plain pointer is passed, so the local shared pointer has to keep the item alive while the
    // popover is placed.
    sheet->popoverPresentationController().barButtonItem = item.get();
    screen->present(sheet, false);
    ASSERT_EQ(sheet->presentationStyleInUse(), Style::popover);
    auto frame = sheet->view()->frame();
    EXPECT_GE(frame.y(), 30) << "below the bar";
    // The right edge must lie beyond 1020 in a window 1100 wide, which a popover centred or placed
    // at the left would miss.
    EXPECT_GT(frame.maxX(), 1100 - 80) << "at the right end, where the item is";
}

// Stands in for the save dialog: the provider keeps the suggested file name but moves it into a
// temporary folder, and notes the full path in savedTo for the test to open.
class ShareSheet : public testing::Test {
protected:
    test::TemporaryFolder folder;
    std::string savedTo;
    void SetUp() override {
        kit::ActivityViewController::setSavePathProvider(
            [this](const std::string& suggested, const std::string&) {
                // Only the last part of the suggestion survives, so "/somewhere/export.txt"
                // becomes "export.txt" in the test's folder and nothing is written to a real one.
                savedTo = folder.file(std::filesystem::path(suggested).filename().string());
                return std::optional<std::string>(savedTo);
            });
    }
    void TearDown() override {
        // The provider captures this fixture but is set on the class, so it would outlast the
        // fixture and refer to a destroyed object.
        kit::ActivityViewController::setSavePathProvider({});
        kit::ActivityViewController::setPrintRunner({});
    }
    // Pairs plain text with printable markup: the text allows copying and saving as text, the
    // markup allows printing and PDF.
    static std::shared_ptr<kit::ActivityViewController> sheet() {
        return std::make_shared<kit::ActivityViewController>(
            std::vector<kit::ActivityViewController::ActivityItem>{
                std::string("aller: je vais"),
                std::make_shared<kit::MarkupPrintFormatter>("<h1>aller</h1><p>je vais</p>")});
    }
};

TEST_F(ShareSheet, OffersWhatTheItemsAllowLessTheExcluded) {
    using A = kit::ActivityViewController;
    auto both = sheet();
    EXPECT_EQ(both->availableActivities(),
              (std::vector<std::string>{A::copyToPasteboard, A::saveAsText, A::print, A::saveAsPDF}));
    // postToFacebook was not on offer, so excluding it changes nothing; only print drops out.
    both->excludedActivityTypes = {A::postToFacebook, A::print};
    EXPECT_EQ(both->availableActivities(),
              (std::vector<std::string>{A::copyToPasteboard, A::saveAsText, A::saveAsPDF}));
    A textOnly({std::string("text")});
    EXPECT_EQ(textOnly.availableActivities(), (std::vector<std::string>{A::copyToPasteboard, A::saveAsText}));
}

TEST_F(ShareSheet, ActivitiesWriteTheirOutputAndReportAfterDismissal) {
    using A = kit::ActivityViewController;
    Screen s;
    std::vector<std::pair<std::string, bool>> reports;
    // Presents a fresh sheet, performs one activity or cancels, and settles while the local
    // pointer still holds the sheet, so the report arrives before it is released.
    auto run = [&](const std::string& type) {
        auto share = sheet();
        share->popoverPresentationController().sourceView = s.root->view();
        share->completionWithItemsHandler = [&](std::optional<std::string> t, bool done) {
            EXPECT_EQ(s.root->presentedViewController(), nullptr) << "the sheet has gone";
            // A cancelled sheet names no activity, so the empty value is written as "cancel" to
            // keep the reports comparable.
            reports.emplace_back(t.value_or("cancel"), done);
        };
        s.root->present(share, false);
        if (type == "cancel")
            share->cancel();
        else
            share->performActivity(type);
        s.settle();
    };

    run(A::saveAsText);
    // savedTo is overwritten at each save, so it is read straight after the run it belongs to.
    QFile text(QString::fromStdString(savedTo));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.readAll().toStdString(), "aller: je vais");

    run(A::saveAsPDF);
    QFile pdf(QString::fromStdString(savedTo));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file begins with "%PDF", which is enough to tell real output from an empty or plain
    // text file.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    run(A::copyToPasteboard);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "aller: je vais");

    // A print run that returns false is reported as not done but still names its activity, unlike
    // a cancelled sheet.
    kit::ActivityViewController::setPrintRunner([](QPrinter&) { return false; });
    run(A::print);
    run("cancel");
    EXPECT_EQ(reports, (std::vector<std::pair<std::string, bool>>{{A::saveAsText, true},
                                                                  {A::saveAsPDF, true},
                                                                  {A::copyToPasteboard, true},
                                                                  {A::print, false},
                                                                  {"cancel", false}}));
}

// A home of the test's own, whose desktop names (or not) a documents folder.
class Home {
public:
    // The old values are read in the initializer list, before the body overwrites the variables.
    Home() : oldHome_(variable("HOME")), oldConfig_(variable("XDG_CONFIG_HOME")) {
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home_.file("config").c_str(), 1);
        std::filesystem::create_directories(home_.file("config"));
    }
    // Runs before the members are destroyed, so the environment no longer points at the temporary
    // folder when that is removed.
    ~Home() {
        restore("HOME", oldHome_);
        restore("XDG_CONFIG_HOME", oldConfig_);
    }
    std::string path(const std::string& name = "") const {
        return name.empty() ? home_.path() : home_.file(name);
    }
    void nameDocumentsFolder(const std::string& name) {
        // "$HOME" is written literally, for the reader of the settings to expand. "Papiers" gives
        // XDG_DOCUMENTS_DIR="$HOME/Papiers"; the folder itself is not created here.
        std::ofstream(home_.file("config/user-dirs.dirs")) << "XDG_DOCUMENTS_DIR=\"$HOME/" << name << "\"\n";
    }

private:
    static std::optional<std::string> variable(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        // A variable that was unset is unset again; setting it to an empty string would be a
        // different state.
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    test::TemporaryFolder home_;
    std::optional<std::string> oldHome_, oldConfig_;
};

TEST_F(ShareSheet, SavingAndPrintingOfferTheDocumentsNameInTheDocumentsFolderOnceTheSheetHasGone) {
    using A = kit::ActivityViewController;
    Home home;
    home.nameDocumentsFolder("Papiers");
    Screen s;
    std::vector<std::string> suggested;
    bool sheetShownDuringDialog = false;
    // Replaces the fixture's provider. Returning no path acts as a cancelled dialog, so no file is
    // written and the suggestion is what gets checked.
    A::setSavePathProvider([&](const std::string& path, const std::string&) {
        suggested.push_back(path);
        // Collected with |= so that one dialog opened too early is remembered through the later
        // ones.
        sheetShownDuringDialog |= s.root->presentedViewController() != nullptr;
        return std::optional<std::string>();
    });
    A::setPrintRunner([&](QPrinter& printer) {
        suggested.push_back(printer.docName().toStdString() + " | " + printer.outputFileName().toStdString());
        sheetShownDuringDialog |= s.root->presentedViewController() != nullptr;
        return false;
    });
    // Performs one activity under a given document name and waits for its report, so the
    // suggestions are listed in the order of the calls.
    auto offer = [&](const std::string& type, const std::string& name) {
        auto share = sheet();
        share->documentName = name;
        share->popoverPresentationController().sourceView = s.root->view();
        bool reported = false;
        share->completionWithItemsHandler = [&](std::optional<std::string>, bool) { reported = true; };
        s.root->present(share, false);
        share->performActivity(type);
        EXPECT_TRUE(test::runMainQueueUntil([&] { return reported; })) << type;
    };

    // Without a printer the dialog prints to a file, named here; with one, the printer stays the default.
    const std::string printToFile =
        QPrinter().outputFormat() == QPrinter::PdfFormat ? home.path("Papiers/aller.pdf") : "";
    std::filesystem::create_directories(home.path("Papiers"));
    offer(A::saveAsText, "se lever");
    offer(A::saveAsPDF, "s'asseoir");
    offer(A::print, "aller");
    // remove deletes a directory only if it is empty, which holds because the dialogs above wrote
    // nothing. The settings still name the folder, so the next offers show what happens when it
    // does not exist.
    std::filesystem::remove(home.path("Papiers"));
    offer(A::saveAsText, "se lever");
    offer(A::saveAsPDF, "");
    offer(A::saveAsText, "a/b");
    // The first three use the documents folder, the last three fall back to the home folder. An
    // empty name becomes "export", and "a/b" becomes "a-b", since a slash would point into a
    // subfolder.
    EXPECT_EQ(suggested,
              (std::vector<std::string>{home.path("Papiers/se lever.txt"), home.path("Papiers/s'asseoir.pdf"),
                                        "aller | " + printToFile, home.path("se lever.txt"),
                                        home.path("export.pdf"), home.path("a-b.txt")}));
    EXPECT_FALSE(sheetShownDuringDialog) << "the menu is closed before a dialog opens";
}

TEST(SideDrawer, SlidesInOverTheDimmedScreenAndClosesBeforeItsCompletion) {
    Screen s;
    auto drawer =
        std::make_shared<kit::SideMenuNavigationController>(std::make_shared<kit::ViewController>());
    auto style = kit::SideMenuPresentationStyle::viewSlideOutMenuIn();
    style.presentingEndAlpha = 0.5;
    kit::SideMenuSettings settings;
    settings.presentationStyle = style;
    settings.statusBarEndAlpha = 0;
    drawer->setSettings(settings);

    s.root->present(drawer, true);
    s.settle();
    // The manager refers to the drawer weakly, so lock is needed to compare it.
    EXPECT_EQ(kit::SideMenuManager::defaultManager().leftMenuNavigationController.lock(), drawer);
    EXPECT_EQ(drawer->view()->frame(), kit::Rect(0, 0, settings.menuWidth, 700));
    EXPECT_EQ(s.root->view()->frame().x(), settings.menuWidth) << "the screen behind slides out";
    // The drawer's parent view is what dims the screen, and its colour's alpha must equal the 0.5
    // set in the style above.
    auto* overlay = drawer->view()->superview();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(overlay->backgroundColor());
    EXPECT_DOUBLE_EQ(overlay->backgroundColor()->alpha(), 0.5);

    bool closedFirst = false;
    drawer->dismiss(true,
                    [&] { closedFirst = drawer->view()->superview() == nullptr && !drawer->isVisible(); });
    s.settle();
    EXPECT_TRUE(closedFirst);
    EXPECT_EQ(s.root->view()->frame().x(), 0);
    // Gives up the test's own reference; if the manager or the presenter still held the drawer,
    // the weak pointer would not expire.
    drawer.reset();
    EXPECT_TRUE(kit::SideMenuManager::defaultManager().leftMenuNavigationController.expired())
        << "the manager keeps no closed drawer alive";
}

TEST(SideDrawer, ComesFromTheLeadingEdgeTakesTheFocusAndClosesOnEscape) {
    for (auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        // The direction applies to the whole application, so it is set before the window is built
        // and put back after the loop.
        QGuiApplication::setLayoutDirection(direction);
        Screen s;
        auto menu = std::make_shared<kit::TableViewController>();
        auto drawer = std::make_shared<kit::SideMenuNavigationController>(menu);
        s.root->present(drawer, true);
        s.settle();
        const bool rtl = direction == Qt::RightToLeft;
        const double width = drawer->settings().menuWidth;
        // Right to left, the leading edge is the right one: a menu 300 wide in a window of 1100
        // would start at 800, and the screen behind would move to -300.
        EXPECT_EQ(drawer->view()->frame(), kit::Rect(rtl ? 1100 - width : 0, 0, width, 700));
        EXPECT_EQ(s.root->view()->frame().x(), rtl ? -width : width) << "the screen behind makes way";
        EXPECT_TRUE(menu->tableView->widget()->hasFocus()) << "the arrow keys work at once";

        s.window.resize({1200, 800});
        // Checked without settling: the drawer has to follow the window's new size at once and
        // stay on its edge.
        EXPECT_EQ(drawer->view()->frame(), kit::Rect(rtl ? 1200 - width : 0, 0, width, 800));

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Sent to the table because that has the focus, as a real key press would be; Escape must
        // close the drawer from there.
        QCoreApplication::sendEvent(menu->tableView->widget(), &escape);
        s.settle();
        EXPECT_EQ(s.root->presentedViewController(), nullptr);
    }
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
}

} // namespace
