#include "kit/controllers/StoreReviewController.h"

#include "kit/controllers/Application.h"
#include "kit/controllers/Scene.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/MainQueue.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

namespace kit {

namespace {

std::weak_ptr<View>& prompt() {
    static std::weak_ptr<View> shown;
    return shown;
}

// The window the panel stands in. Only its view holds the panel, so while the panel lives the
// window does too.
Window*& promptWindow() {
    static Window* window = nullptr;
    return window;
}

// The installation's record that a prompt was shown, beside the settings but not among them.
std::string markerPath() {
    return FileManager::defaultManager().containerPath() + "/Library/StoreReview/prompted";
}

bool promptedBefore() {
    return std::filesystem::exists(markerPath());
}

void recordPrompt() {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(markerPath()).parent_path(), ec);
    std::ofstream(markerPath()) << "1\n";
}

void closePrompt() {
    auto view = prompt().lock();
    prompt().reset();
    Window* window = std::exchange(promptWindow(), nullptr);
    if (!view)
        return;
    // The screen takes the whole window again.
    if (window)
        window->setBottomInset(0);
    // Called from the panel's own buttons: hidden now, taken away once their click is over
    // (the window still owns it until then, and takes it along if it goes first).
    view->setHidden(true);
    MainQueue::async([weak = std::weak_ptr<View>(view)] {
        if (auto panel = weak.lock())
            panel->removeFromSuperview();
    });
}

std::string appName() {
    auto* name = Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    return name && name->asString() ? *name->asString() : "this app";
}

constexpr double kWidth = 420;
constexpr double kHeight = 108;
constexpr double kMargin = 16;

// A bar across the bottom of the window, in a strip that the screen above leaves free, with its
// text and buttons in a centred column.
std::shared_ptr<View> makePrompt(double windowWidth, double windowHeight, const URL& storePage) {
    auto panel = std::make_shared<View>(Rect{0, windowHeight - kHeight, windowWidth, kHeight});
    panel->setAutoresizingMask(View::FlexibleWidth | View::FlexibleTopMargin);
    panel->setBackgroundColor(Color::fromWhite(0.98));
    panel->setAccessibilityIdentifier("StoreReviewPrompt");
    auto rule = std::make_shared<View>(Rect{0, 0, windowWidth, 1});
    rule->setAutoresizingMask(View::FlexibleWidth);
    rule->setBackgroundColor(Color::fromWhite(0.8));
    panel->addSubview(rule);

    const double width = std::min(kWidth, windowWidth - 2 * kMargin);
    auto column = std::make_shared<View>(Rect{(windowWidth - width) / 2, 0, width, kHeight});
    column->setAutoresizingMask(View::FlexibleLeftMargin | View::FlexibleRightMargin);
    panel->addSubview(column);

    auto title = std::make_shared<Label>(Rect{16, 12, width - 32, 22});
    title->setFont(Font::boldSystemFont(15));
    title->setTextColor(Color::fromWhite(0.1));
    title->setText("Enjoying " + appName() + "?");
    column->addSubview(title);
    auto message = std::make_shared<Label>(Rect{16, 34, width - 32, 34});
    message->setFont(Font::systemFont(13));
    message->setTextColor(Color::fromWhite(0.3));
    message->setNumberOfLines(2);
    message->setText("Would you rate it in the store? It helps others find it.");
    column->addSubview(message);

    auto button = [&](const std::string& text, const std::string& name, double x) {
        auto b = std::make_shared<Button>(Button::ButtonType::System);
        b->setTitle(text);
        b->setFrame({x, kHeight - 36, 90, 28});
        b->setAccessibilityIdentifier(name);
        column->addSubview(b);
        return b;
    };
    auto later = button("Not now", "StoreReviewNotNow", width - 16 - 90 - 8 - 90);
    auto rate = button("Rate", "StoreReviewRate", width - 16 - 90);
    rate->setTitleFont(Font::boldSystemFont(15));
    later->addAction(Control::TouchUpInside, [](Control*) { closePrompt(); });
    rate->addAction(Control::TouchUpInside, [storePage](Control*) {
        Application::shared().openURL(storePage);
        closePrompt();
    });
    return panel;
}

} // namespace

void StoreReviewController::requestReview(Scene& scene, const std::optional<URL>& storePage) {
    Window* window = scene.window();
    if (!window || !storePage || prompt().lock() || promptedBefore())
        return;
    recordPrompt();
    const Size size = window->size();
    auto panel = makePrompt(size.width, size.height, *storePage);
    window->setBottomInset(kHeight);
    window->view()->addSubview(panel);
    prompt() = panel;
    promptWindow() = window;
}

View* StoreReviewController::shownPrompt() {
    return prompt().lock().get();
}

void StoreReviewController::resetForTesting() {
    closePrompt();
    std::error_code ec;
    std::filesystem::remove(markerPath(), ec);
}

} // namespace kit
