/*
 * Keeps a list of screens that offer key commands and picks at most one command for a key press
 * with Ctrl or Alt. add() and remove() maintain the list, and the first add() made while an
 * application object exists installs one event filter on it. The filter matches key and modifiers
 * against the visible screens of the window that got the press, ranks the matches, performs the
 * winner and consumes the press. The list holds bare pointers, so a screen must be removed before
 * it is destroyed.
 */
#include "kit/controllers/detail/KeyCommandDispatch.h"

#include "kit/controllers/KeyCommand.h"
#include "kit/controllers/ViewController.h"
#include "kit/controllers/Window.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

namespace kit {

namespace {

struct Offer {
    ViewController* screen;
    unsigned order; // later offers win ties
};

std::vector<Offer>& offers() {
    static std::vector<Offer> list;
    return list;
}

unsigned nextOrder = 0;

Qt::KeyboardModifiers qtModifiers(unsigned flags) {
    Qt::KeyboardModifiers modifiers;
    // On macOS Qt reports the Command key as ControlModifier, so this one flag serves both
    // keyboards.
    if (flags & KeyCommand::command)
        modifiers |= Qt::ControlModifier;
    if (flags & KeyCommand::shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & KeyCommand::alternate)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// Parsed once per text, since commands are compared again at later presses. "f" and "F" both give
// Qt::Key_F; text that parses to an empty sequence gives 0.
int qtKey(const std::string& input) {
    static std::map<std::string, int> keys;
    auto it = keys.find(input);
    if (it != keys.end())
        return it->second;
    const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(input).toUpper());
    const int key = sequence.isEmpty() ? 0 : int(sequence[0].key());
    keys[input] = key;
    return key;
}

const KeyCommand* commandFor(const ViewController& screen, int key, Qt::KeyboardModifiers modifiers) {
    // Modifiers must be equal, not just included: Ctrl+Shift+F does not trigger a command for
    // Ctrl+F.
    for (auto& command : screen.keyCommands())
        if (command && qtKey(command->input()) == key && qtModifiers(command->modifierFlags()) == modifiers)
            return command.get();
    return nullptr;
}

bool holdsFocus(ViewController& screen) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* own = screen.view()->widget();
    return focus && (focus == own || own->isAncestorOf(focus));
}

bool isInPresentedScreen(ViewController& screen) {
    Window* window = screen.window();
    ViewController* top = window ? window->topmostViewController() : nullptr;
    if (!top || top == window->rootViewController())
        return false;
    // A child nested in the presented screen counts as well, so the parents are searched.
    for (ViewController* c = &screen; c; c = c->parent())
        if (c == top)
            return true;
    return false;
}

// The screen's rank among those offering the same keys: focus first, then presentation, then order.
std::tuple<int, int, int, unsigned> rank(const Offer& offer) {
    ViewController& screen = *offer.screen;
    // Of two screens that both hold the focus, the inner one (a child's) comes first.
    int depth = 0;
    for (ViewController* c = screen.parent(); c; c = c->parent())
        ++depth;
    const bool focus = holdsFocus(screen);
    // Tuples compare from the left: with the focus in a child, its {1, 1, ...} beats its parent's
    // {1, 0, ...} whatever their order. Without focus the depth counts as 0, so nesting alone
    // gives no advantage.
    return {focus ? 1 : 0, focus ? depth : 0, isInPresentedScreen(screen) ? 1 : 0, offer.order};
}

class Filter : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A press reaches the QWindow before the widget; taking widgets only avoids handling it
        // twice and makes the cast to QWidget below valid.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return false; // plain keys belong to the focused control
        QWidget* window = static_cast<QWidget*>(watched)->window();
        const Offer* best = nullptr;
        const KeyCommand* chosen = nullptr;
        for (const Offer& offer : offers()) {
            ViewController& screen = *offer.screen;
            if (!screen.isVisible() || !screen.isViewLoaded() || screen.view()->widget()->window() != window)
                continue;
            const KeyCommand* command = commandFor(screen, key->key(), modifiers);
            if (command && (!best || rank(offer) > rank(*best))) {
                best = &offer;
                chosen = command;
            }
        }
        if (!chosen)
            return false;
        // The command may close the screen that offers it: keep what it needs.
        auto keep = best->screen->weak_from_this().lock();
        for (auto& command : best->screen->keyCommands())
            if (command.get() == chosen) {
                // An extra reference, as perform() may change the screen's commands; the loop ends
                // at once for the same reason.
                auto hold = command;
                hold->perform();
                break;
            }
        return true;
    }
};

} // namespace

void KeyCommandDispatch::add(ViewController* screen) {
    static Filter* filter = nullptr;
    if (!filter && qApp) {
        filter = new Filter;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
    }
    auto& list = offers();
    // Adding a screen again replaces its offer, and the new, higher order makes it win ties.
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Offer& o) { return o.screen == screen; }),
               list.end());
    list.push_back({screen, nextOrder++});
}

void KeyCommandDispatch::remove(ViewController* screen) {
    auto& list = offers();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Offer& o) { return o.screen == screen; }),
               list.end());
}

} // namespace kit
