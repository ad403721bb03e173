/*
 * Keeps a bar item's data in plain fields and mirrors it into a QAction that is made on first
 * request. Setters that affect the display assign through changed_, whose callback is sync();
 * sync() copies the fields to the action and does nothing while there is none. A click or shortcut
 * on the action comes back through trigger(), which runs the stored callback.
 */
#include "kit/ui/BarButtonItem.h"

#include <QAction>
#include <QToolButton>

namespace kit {

BarButtonItem::BarButtonItem() = default;

BarButtonItem::BarButtonItem(std::shared_ptr<Image> image, Action action)
    : image_(std::move(image)), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(const std::string& title, Action action)
    : title_(title), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(SystemItem item, Action action) : systemItem_(item), action_(std::move(action)) {
    if (item == SystemItem::Done)
        style_ = Style::Done;
}

BarButtonItem::~BarButtonItem() = default;

std::string BarButtonItem::displayTitle() const {
    // An explicit title wins over the system item's wording; an item with neither, such as a
    // space, gives an empty string.
    if (!title_.empty())
        return title_;
    switch (systemItem_) {
    case SystemItem::Done:
        return "Done";
    case SystemItem::Cancel:
        return "Cancel";
    default:
        return {};
    }
}

void BarButtonItem::setTitle(const std::string& title) {
    changed_.assign(title_, title);
}

void BarButtonItem::setImage(std::shared_ptr<Image> image) {
    changed_.assign(image_, std::move(image));
}

void BarButtonItem::setEnabled(bool enabled) {
    changed_.assign(enabled_, enabled);
}

void BarButtonItem::setInheritedTintColor(const Color& color) {
    if (color == inheritedTint_)
        return;
    changed_.assign(inheritedTint_, color);
}

void BarButtonItem::setKeyboardShortcut(const std::string& sequence) {
    changed_.assign(shortcut_, sequence);
}

void BarButtonItem::trigger() {
    if (!enabled_ || !action_)
        return;
    // Uses weak_from_this() because it yields null for an item that no shared_ptr owns, where
    // shared_from_this() would throw.
    auto keep = weak_from_this().lock(); // the action may drop the last other reference
    // Runs a copy, since the action may call setAction() on this item and so replace the function
    // that is still running.
    auto action = action_;
    action(*this);
}

QAction* BarButtonItem::qAction() {
    if (!qAction_) {
        qAction_ = std::make_unique<QAction>();
        QObject::connect(qAction_.get(), &QAction::triggered, qAction_.get(), [this] { trigger(); });
        // Brings over everything set before the action existed. It must follow the assignment of
        // qAction_, as sync() returns early without it.
        sync();
    }
    return qAction_.get();
}

void BarButtonItem::sync() {
    if (!qAction_)
        return;
    qAction_->setText(QString::fromStdString(displayTitle()));
    qAction_->setEnabled(enabled_);
    qAction_->setShortcut(QKeySequence::fromString(QString::fromStdString(shortcut_)));
    // Bar images are templates: they take the bar's tint.
    const Color tint = inheritedTint_;
    // A null tint tells toIcon() that the image is not drawn as a template. Without an image the
    // icon is cleared, so that an earlier one does not stay.
    if (image_)
        qAction_->setIcon(
            image_->toIcon(image_->drawsAsTemplate(true) ? std::optional<Color>(tint) : std::nullopt));
    else
        qAction_->setIcon(QIcon());
    QFont font = qAction_->font();
    font.setBold(style_ == Style::Done);
    qAction_->setFont(font);
}

QToolButton* BarButtonItem::makeToolButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    // The button shows the shared action and triggers it on a click, so the item needs no
    // connection to the button itself.
    button->setDefaultAction(qAction());
    button->setAutoRaise(true);
    button->setToolButtonStyle(image_ ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
    button->setIconSize(QSize(24, 24));
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, inheritedTint_.toQColor());
    button->setPalette(palette);
    return button;
}

} // namespace kit
