/*
 * Turns a key description into a Qt action on a view's widget. Each addTo() call makes a separate
 * action with its own copy of the handler, so the command object need not outlive the call.
 */
#include "kit/ui/KeyCommand.h"

#include "kit/ui/View.h"
#include "kit/ui/detail/FocusChain.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace kit {

KeyCommand::KeyCommand(std::string input, unsigned modifiers, std::function<void()> action)
    : input_(std::move(input)), modifiers_(modifiers), action_(std::move(action)) {}

KeyCommand::KeyCommand(StandardKey key, std::function<void()> action)
    : standard_(true), standardKey_(key), action_(std::move(action)) {}

void KeyCommand::addTo(View& view) const {
    QList<QKeySequence> keys;
    if (standard_) {
        switch (standardKey_) {
        case StandardKey::Find:
            // The platform may bind several keys to Find, or none.
            keys = QKeySequence::keyBindings(QKeySequence::Find);
            keys.append(QKeySequence(Qt::Key_Find));
            break;
        }
    } else {
        QString text;
        if (modifiers_ & Control)
            text += QStringLiteral("Ctrl+");
        if (modifiers_ & Alternate)
            text += QStringLiteral("Alt+");
        if (modifiers_ & Shift)
            text += QStringLiteral("Shift+");
        // The input "f" with Control and Shift gives "Ctrl+Shift+F".
        keys.append(QKeySequence(text + QString::fromStdString(input_).toUpper()));
    }
    // The widget is the parent and deletes the action with itself.
    auto* action = new QAction(view.widget());
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // A screen under a presented one (a sheet, an alert, the drawer) takes no keys: they
    // belong to what lies on top.
    QObject::connect(action, &QAction::triggered, action, [run = action_, widget = view.widget()] {
        // Checked at each key press, since what covers the view can change after the command is
        // added.
        if (run && FocusChain::inSight(widget))
            run();
    });
    // Being its parent is not enough: the shortcut works only once the action is added to the
    // widget.
    view.widget()->addAction(action);
}

} // namespace kit
