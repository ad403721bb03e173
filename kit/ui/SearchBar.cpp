/*
 * Wraps a line edit and a cancel button and turns Qt's signals, focus changes and keys into calls
 * to the listener and the delegate. Typing arrives in userDidType, which opens an editing session
 * through beginEditing if none is open; pressCancel empties the field and closes it.
 * firstResponder_ marks an open session and is set or cleared before focus is moved in code, so
 * the focus watcher does not report the same change twice. programmatic_ silences the text signals
 * while the code itself writes to the field.
 */
#include "kit/ui/SearchBar.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

namespace kit {

namespace {
// Tells the bar when the field gains or loses the keyboard focus, and of the keys it handles
// itself (answering whether it did).
class FocusWatcher : public QObject {
public:
    FocusWatcher(std::function<void(bool)> onFocus, std::function<bool(int)> onKey, QObject* parent)
        : QObject(parent), onFocus_(std::move(onFocus)), onKey_(std::move(onKey)) {}

protected:
    // Focus events are only observed and still reach the field; a key is held back from it only
    // when onKey_ answers true.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            onFocus_(true);
        else if (event->type() == QEvent::FocusOut)
            onFocus_(false);
        else if (event->type() == QEvent::KeyPress && onKey_(static_cast<QKeyEvent*>(event)->key()))
            return true;
        return QObject::eventFilter(object, event);
    }

private:
    std::function<void(bool)> onFocus_;
    std::function<bool(int)> onKey_;
};
} // namespace

SearchBar::TextFieldAppearance& SearchBar::textFieldAppearance(TraitCollection::UserInterfaceStyle style) {
    static TextFieldAppearance light, dark;
    // Any style other than dark shares the light entry.
    return style == TraitCollection::UserInterfaceStyle::dark ? dark : light;
}

SearchBar::SearchBar() {
    widget()->setObjectName(QStringLiteral("SearchBar"));
    field_ = new QLineEdit(widget());
    field_->setClearButtonEnabled(true);
    field_->setObjectName(QStringLiteral("SearchField"));
    cancel_ = new QToolButton(widget());
    cancel_->setText(QStringLiteral("Cancel"));
    cancel_->setAutoRaise(true);
    cancel_->hide();

    QObject::connect(field_, &QLineEdit::textEdited, [this](const QString& text) {
        if (!programmatic_)
            userDidType(text.toStdString());
    });
    // The clear button changes the text without an edit signal.
    QObject::connect(field_, &QLineEdit::textChanged, [this](const QString& text) {
        if (!programmatic_ && text.isEmpty() && field_->isModified())
            userDidType("");
    });
    QObject::connect(field_, &QLineEdit::returnPressed, [this] { pressSearch(); });
    QObject::connect(cancel_, &QToolButton::clicked, [this] { pressCancel(); });
    // The field is the watcher's parent and deletes it along with itself.
    field_->installEventFilter(new FocusWatcher(
        [this](bool in) {
            if (in && !firstResponder_)
                beginEditing();
            else if (!in && firstResponder_ && !cancel_->underMouse()) {
                firstResponder_ = false;
                if (delegate_)
                    delegate_->textDidEndEditing(*this);
            }
        },
        [this](int key) {
            switch (key) {
            case Qt::Key_Escape:
                // With no session and no text there is nothing to cancel, so Escape is left to
                // others.
                if (!firstResponder_ && field_->text().isEmpty())
                    return false;
                pressCancel();
                return true;
            case Qt::Key_Down:
            case Qt::Key_Up:
                // Without an arrowKey listener this is false and the field gets the key.
                return listener_.arrowKey && listener_.arrowKey(key == Qt::Key_Down ? 1 : -1);
            default:
                return false;
            }
        },
        field_));
    // Comes after both child widgets exist, because layoutSubviews places them.
    setFrame({0, 0, 320, height});
    restyle();
}

std::string SearchBar::text() const {
    return field_->text().toStdString();
}

void SearchBar::setText(const std::string& text) {
    programmatic_ = true;
    field_->setText(QString::fromStdString(text));
    // Text set by code does not count as a user's edit, which the textChanged handler checks for.
    field_->setModified(false);
    programmatic_ = false;
}

std::string SearchBar::placeholder() const {
    return field_->placeholderText().toStdString();
}

void SearchBar::setPlaceholder(const std::string& placeholder) {
    field_->setPlaceholderText(QString::fromStdString(placeholder));
}

void SearchBar::beginEditing() {
    firstResponder_ = true;
    cancel_->show();
    // The field has to give up room for the cancel button that was just shown.
    layoutSubviews();
    if (listener_.beganEditing)
        listener_.beganEditing();
    if (delegate_)
        delegate_->textDidBeginEditing(*this);
}

bool SearchBar::becomeFirstResponder() {
    // Starting the session first means the focus-in event from setFocus finds it open and does
    // nothing.
    if (!firstResponder_)
        beginEditing();
    field_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Ends editing but leaves the text and the cancel button as they are; only pressCancel clears and
// hides them.
bool SearchBar::resignFirstResponder() {
    if (!firstResponder_)
        return true;
    firstResponder_ = false;
    field_->clearFocus();
    if (delegate_)
        delegate_->textDidEndEditing(*this);
    return true;
}

void SearchBar::userDidType(const std::string& text) {
    // When called from a signal the field already holds the text. A direct call puts it there
    // silently, so the listener and delegate are told once, below.
    if (field_->text().toStdString() != text) {
        programmatic_ = true;
        field_->setText(QString::fromStdString(text));
        programmatic_ = false;
    }
    if (!firstResponder_)
        beginEditing();
    if (listener_.textChanged)
        listener_.textChanged();
    if (delegate_)
        delegate_->textDidChange(*this, text);
}

void SearchBar::pressCancel() {
    // Clearing through setText means no textDidChange follows. The delegate hears of the end of
    // editing, if a session was open, then of the cancel, and the listener comes last.
    setText("");
    cancel_->hide();
    resignFirstResponder();
    layoutSubviews();
    if (delegate_)
        delegate_->cancelButtonClicked(*this);
    if (listener_.cancelled)
        listener_.cancelled();
}

void SearchBar::pressSearch() {
    if (delegate_)
        delegate_->searchButtonClicked(*this);
}

void SearchBar::tintColorDidChange() {
    restyle();
}

void SearchBar::layoutSubviews() {
    View::layoutSubviews();
    // The text-field appearance may have been set after the bar was made (as appearances are,
    // before the bar is shown): take it up at layout.
    if (textFieldAppearance(TraitCollection::current().userInterfaceStyle).backgroundColor !=
        appliedBackground_)
        restyle();
    int w = int(bounds().width());
    int cancelWidth = cancel_->isVisible() ? 70 : 0;
    // At a width of 320 the field gets 304, or 234 beside the cancel button, and never less than
    // 40.
    field_->setGeometry(8, 6, std::max(40, w - 16 - cancelWidth), 32);
    cancel_->setGeometry(w - cancelWidth, 6, cancelWidth, 32);
}

void SearchBar::restyle() {
    auto style = TraitCollection::current().userInterfaceStyle;
    auto background = textFieldAppearance(style).backgroundColor;
    // Remembered so that layoutSubviews restyles only when the appearance's background differs
    // from the one in use.
    appliedBackground_ = background;
    // A custom background also fixes the text to black; the default translucent grey leaves the
    // text colour alone.
    QString fieldCss = QStringLiteral("QLineEdit { border-radius: 8px; padding: 4px 8px; border: none; %1 }")
                           .arg(background ? QStringLiteral("background: %1; color: black;")
                                                 .arg(background->toQColor().name(QColor::HexArgb))
                                           : QStringLiteral("background: rgba(118,118,128,0.24);"));
    field_->setStyleSheet(fieldCss);
    cancel_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }")
                               .arg(tintColor().toQColor().name(QColor::HexArgb)));
}

} // namespace kit
