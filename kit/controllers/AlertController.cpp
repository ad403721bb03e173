/*
 * Shows an alert or action sheet as a card of labels and buttons, and turns a click, Escape or a
 * click outside into the choice of an action. The style given at construction settles the frame
 * and the order of the buttons. Every choice goes through chooseAction, which dismisses first and
 * runs the action's handler in the dismissal's completion. The buttons are made once, when the
 * view loads, so actions have to be added before that.
 */
#include "kit/controllers/AlertController.h"

#include "kit/controllers/Window.h"
#include "kit/controllers/detail/SheetCard.h"
#include "kit/controllers/detail/ViewControllerView.h"
#include "kit/ui/View.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace kit {

AlertController::AlertController(std::optional<std::string> title, std::optional<std::string> message,
                                 Style style)
    : title_(std::move(title)), message_(std::move(message)), style_(style) {
    modalPresentationStyle =
        style == Style::alert ? ModalPresentationStyle::formSheet : ModalPresentationStyle::popover;
}

// Null is ignored here, so the loops over actions_ dereference without a check.
void AlertController::addAction(std::shared_ptr<AlertAction> action) {
    if (action)
        actions_.push_back(std::move(action));
}

// The base class is named outright: a plain call would reach the override below, which calls
// isPopover again, without end.
bool AlertController::isPopover() const {
    return style_ == Style::actionSheet &&
           ViewController::effectivePresentationStyle() == ModalPresentationStyle::popover &&
           (popoverPresentationController().sourceView || popoverPresentationController().barButtonItem);
}

ViewController::ModalPresentationStyle AlertController::effectivePresentationStyle() const {
    if (style_ == Style::alert)
        return ModalPresentationStyle::formSheet;
    return isPopover() ? ModalPresentationStyle::popover : ModalPresentationStyle::formSheet;
}

// A sheet given Delete, Cancel, Save shows Delete, Save, Cancel; an alert keeps the order of
// adding. The pointers are borrowed from actions_ and last as long as it holds them.
std::vector<AlertAction*> AlertController::shownActions() const {
    std::vector<AlertAction*> shown;
    AlertAction* cancel = nullptr;
    for (auto& action : actions_) {
        if (action->style() == AlertAction::Style::cancel && style_ == Style::actionSheet)
            cancel = action.get();
        else
            shown.push_back(action.get());
    }
    if (cancel)
        shown.push_back(cancel);
    return shown;
}

// choosing_ drops further choices while the dismissal is under way, so a double click runs the
// handler once.
void AlertController::chooseAction(AlertAction& action) {
    if (choosing_)
        return;
    choosing_ = true;
    auto keep = std::static_pointer_cast<AlertController>(shared_from_this());
    // The shared pointer is looked up so that the action outlives the dismissal. An action that is
    // not in the list still closes the alert, but no handler runs.
    std::shared_ptr<AlertAction> held;
    for (auto& a : actions_)
        if (a.get() == &action)
            held = a;
    dismiss(true, [keep, held] {
        // Cleared before the handler runs, so that the handler may present this alert again with
        // buttons that answer.
        keep->choosing_ = false;
        if (held)
            held->run();
    });
}

// Counts as choosing the first cancel action, handler included. Without one the alert just closes
// and no handler runs.
void AlertController::outsideClicked() {
    for (auto& action : actions_)
        if (action->style() == AlertAction::Style::cancel) {
            chooseAction(*action);
            return;
        }
    dismiss(true);
}

// Unlike a click outside, Escape does nothing when there is no cancel action: the user has to pick
// a button.
void AlertController::escapePressed() {
    for (auto& action : actions_)
        if (action->style() == AlertAction::Style::cancel) {
            chooseAction(*action);
            return;
        }
}

// Judged by the style actually used: an action sheet shown at the bottom for want of an anchor
// stays open, as an alert does.
bool AlertController::dismissesOnOutsideClick(ModalPresentationStyle style) const {
    return style == ModalPresentationStyle::popover;
}

double AlertController::presentationDimming(ModalPresentationStyle style) const {
    return style == ModalPresentationStyle::popover ? 0.05 : 0.4;
}

// An alert is 290 wide whatever the host; a sheet takes up to 400 and leaves 16 free, so a host
// 380 wide gives 364. The height follows from the text wrapped at that width, hence the width
// comes first.
Rect AlertController::presentationFrame(const Rect& host, ModalPresentationStyle style) {
    loadViewIfNeeded();
    double width = style_ == Style::alert ? 290 : std::min(host.width() - 16, 400.0);
    double height = std::min(host.height() - 16, view()->sizeThatFits({width, host.height()}).height);
    preferredContentSize = {width, height};
    if (style == ModalPresentationStyle::popover)
        return ViewController::presentationFrame(host, style);
    if (style_ == Style::alert)
        return {host.midX() - width / 2, host.midY() - height / 2, width, height};
    return {host.midX() - width / 2, host.maxY() - height - 8, width, height};
}

void AlertController::loadView() {
    auto [root, layout] = SheetCard::make(this, 14);
    layout->setSpacing(6);
    auto addLabel = [&](const std::string& text, bool bold) {
        auto* label = new QLabel(QString::fromStdString(text), root->widget());
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        QFont font = label->font();
        font.setBold(bold);
        label->setFont(font);
        layout->addWidget(label);
    };
    // A missing and an empty text are treated alike, so no blank label takes up room.
    if (title_ && !title_->empty())
        addLabel(*title_, true);
    if (message_ && !message_->empty())
        addLabel(*message_, false);
    std::weak_ptr<ViewController> weak = shared_from_this();
    for (auto* action : shownActions()) {
        const QString title = QString::fromStdString(action->title());
        auto* button =
            new QPushButton(action->isChecked() ? QStringLiteral("✓ ") + title : title, root->widget());
        // Without this a screen reader would take the check mark as part of the name; the
        // description carries that state instead.
        button->setAccessibleName(title);
        if (action->isChecked())
            button->setAccessibleDescription(QStringLiteral("current choice"));
        button->setFlat(true);
        QString colour = action->style() == AlertAction::Style::destructive ? QStringLiteral("#FF3B30")
                                                                            : QStringLiteral("#007AFF");
        button->setStyleSheet(QStringLiteral("QPushButton { color: %1; padding: 8px; %2 }")
                                  .arg(colour, action->style() == AlertAction::Style::cancel
                                                   ? QStringLiteral("font-weight: bold;")
                                                   : QString()));
        // The bare action pointer is good whenever the lock succeeds, because the controller owns
        // its actions.
        QObject::connect(button, &QPushButton::clicked, [weak, action] {
            if (auto self = std::static_pointer_cast<AlertController>(weak.lock()))
                self->chooseAction(*action);
        });
        layout->addWidget(button);
    }
    setView(root);
}

} // namespace kit
