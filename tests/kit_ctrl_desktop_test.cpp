// What the desktop adds to screens: keyboard shortcuts and the review prompt.
#include "kit/controllers/Application.h"
#include "kit/controllers/KeyCommand.h"
#include "kit/controllers/Scene.h"
#include "kit/controllers/StoreReviewController.h"
#include "kit/controllers/ViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Button.h"
#include "kit/ui/View.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A screen that offers Ctrl+D and Ctrl+1 and notes when they reach it.
class Offering : public kit::ViewController {
public:
    std::string name;
    // Not owned: the log has to outlive the screen, because the key commands write through this
    // pointer.
    std::vector<std::string>* log;
    std::shared_ptr<kit::Button> control = kit::Button::make();
    Offering(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(&l) {}
    void viewDidLoad() override {
        control->setFrame({0, 0, 40, 30});
        view()->addSubview(control);
        // Commands are added when the view loads, so a screen whose view was never loaded has none
        // to offer. The name in each entry tells which of several screens with the same keys was
        // chosen.
        addKeyCommand(kit::KeyCommand::make("Favourite", "d", kit::KeyCommand::command,
                                            [this] { log->push_back(name + ":d"); }));
        addKeyCommand(kit::KeyCommand::make("First", "1", kit::KeyCommand::command,
                                            [this] { log->push_back(name + ":1"); }));
    }
};

// Two screens side by side in one window, as the split view shows them.
class Pair : public kit::ViewController {
public:
    std::shared_ptr<Offering> left, right;
    Pair(std::vector<std::string>& log)
        : left(std::make_shared<Offering>("left", log)), right(std::make_shared<Offering>("right", log)) {}
    void viewDidLoad() override {
        // Left goes in before right, which makes right the last to offer its commands and the one
        // expected to answer when nothing has the focus.
        for (auto& side : {left, right}) {
            addChild(side);
            view()->addSubview(side->viewShared());
            side->didMoveToParent(this);
        }
        left->view()->setFrame({0, 0, 400, 700});
        right->view()->setFrame({400, 0, 700, 700});
    }
};

bool press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // sendEvent delivers at once, so the event can live on the stack and its accepted flag is
    // final on return. A false result means that no receiver took the key.
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return QApplication::sendEvent(target, &event) && event.isAccepted();
}

} // namespace

TEST(KeyCommand, GoesToTheScreenWithTheFocusElseThePresentedOneElseTheLastToOffer) {
    std::vector<std::string> log;
    kit::Window window;
    auto pair = std::make_shared<Pair>(log);
    window.setRootViewController(pair);
    window.resize({1100, 700});
    window.makeKeyAndVisible();

    // Wherever the key press lands in the window (here: the window itself), with either case.
    press(window.widget(), Qt::Key_D);
    press(window.widget(), Qt::Key_1);
    EXPECT_EQ(log, (std::vector<std::string>{"right:d", "right:1"}));
    // Qt reports a focus widget only within the active window, so the window is activated before
    // the button asks for focus.
    QApplication::setActiveWindow(window.widget());
    pair->left->control->widget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pair->left->control->widget());
    press(pair->left->control->widget(), Qt::Key_D);
    EXPECT_EQ(log.back(), "left:d");
    // Without focus, and with an empty log, the checks below depend only on presentation and
    // visibility.
    pair->left->control->widget()->clearFocus();
    log.clear();

    // A screen presented over them takes the keys; plain keys and other modifiers go on.
    std::vector<std::string> presentedLog;
    // The separate log shows what the presented screen received. The shared log must stay empty
    // meanwhile, which the last check of this test also proves, since it expects a single entry.
    auto over = std::make_shared<Offering>("over", presentedLog);
    pair->right->present(over, false);
    kit::MainQueue::runFor(0.05);
    ASSERT_TRUE(over->isVisible());
    // The keypad flag does not count as a modifier of its own, so this press still matches Ctrl+D,
    // while a missing Ctrl or an added Shift does not.
    press(window.widget(), Qt::Key_D, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_FALSE(press(window.widget(), Qt::Key_D, Qt::NoModifier));
    EXPECT_FALSE(press(window.widget(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(presentedLog, (std::vector<std::string>{"over:d"}));

    // Screens not on screen offer nothing; neither do screens that are gone.
    over->dismiss(false);
    kit::MainQueue::runFor(0.05);
    over.reset();
    // Takes the right screen through a disappearance by hand. Its view stays in the window, yet
    // its commands no longer count, so Ctrl+1 falls to the left screen.
    pair->right->beginAppearanceTransition(false, false);
    pair->right->endAppearanceTransition();
    press(window.widget(), Qt::Key_1);
    EXPECT_EQ(log, (std::vector<std::string>{"left:1"}));
}

TEST(StoreReview, AtMostOnePromptPerInstallationAndItsButtonsDoWhatTheySay) {
    // The record of a shown prompt outlasts a single request, so it is cleared first; otherwise an
    // earlier showing would suppress the one expected here.
    kit::StoreReviewController::resetForTesting();
    auto& app = kit::Application::shared();
    std::vector<std::string> opened;
    app.setURLOpenerForTesting([&](const kit::URL& url) {
        opened.push_back(url.absoluteString());
        return true;
    });
    kit::Window window;
    window.setRootViewController(std::make_shared<kit::ViewController>());
    window.resize({1100, 700});
    window.makeKeyAndVisible();
    kit::Scene scene(&window);
    const auto page = kit::URL::fromString("https://store.example/us/app/verbs/id42?mt=8&uo=4&at=abcdef");

    // No page, no window: the platform shows nothing and counts nothing.
    kit::StoreReviewController::requestReview(scene, std::nullopt);
    kit::Scene windowless(nullptr);
    kit::StoreReviewController::requestReview(windowless, page);
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);

    kit::StoreReviewController::requestReview(scene, page);
    kit::View* prompt = kit::StoreReviewController::shownPrompt();
    ASSERT_NE(prompt, nullptr);
    EXPECT_TRUE(prompt->isDescendantOf(window.view()));
    // The window is 700 high, so the prompt's lower edge has to stay within it.
    EXPECT_LE(prompt->frame().maxY(), 700);
    EXPECT_EQ(window.topmostViewController(), window.rootViewController()) << "nothing modal";
    auto* rate = window.widget()->findChild<QAbstractButton*>("StoreReviewRate");
    ASSERT_NE(rate, nullptr);
    rate->click();
    // The address must reach the opener with its query unchanged, and exactly once.
    EXPECT_EQ(opened, (std::vector<std::string>{page->absoluteString()}));
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    // shownPrompt is empty right after the click, but the Qt button may live until pending work
    // has run, so the queue gets a moment before the search.
    kit::MainQueue::runFor(0.05);
    EXPECT_EQ(window.widget()->findChild<QAbstractButton*>("StoreReviewRate"), nullptr);

    // Once shown, never again on this installation.
    kit::StoreReviewController::requestReview(scene, page);
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);

    // "Not now" closes it and opens nothing.
    kit::StoreReviewController::resetForTesting();
    // The reset above stands for a fresh installation; without it this request would show nothing
    // and there would be no button to click.
    kit::StoreReviewController::requestReview(scene, page);
    ASSERT_NE(kit::StoreReviewController::shownPrompt(), nullptr);
    window.widget()->findChild<QAbstractButton*>("StoreReviewNotNow")->click();
    EXPECT_EQ(kit::StoreReviewController::shownPrompt(), nullptr);
    // The one entry is still that of the rate button clicked earlier.
    EXPECT_EQ(opened.size(), 1u);
    // Both resets protect later tests: the opener refers to a local vector, and the record of this
    // showing would keep their prompts away.
    app.setURLOpenerForTesting({});
    kit::StoreReviewController::resetForTesting();
}
