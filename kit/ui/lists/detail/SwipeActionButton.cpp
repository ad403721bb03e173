/*
 * Paints a flat button from its action: a background fill, then the icon and title, then a dotted
 * outline while it has the keyboard focus. The title is copied into the button once, at
 * construction, while colour and image are asked of the action at each paint.
 */
#include "kit/ui/lists/detail/SwipeActionButton.h"

#include "kit/ui/lists/ContextualAction.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace kit {

// The font is a copy, set to the same 13 pixels as in paintEvent so that the measure matches the
// drawing. A 40-wide title gives 64 and is raised to 74; a 60-wide one gives 84.
double SwipeActionButton::naturalWidth(const QString& title, QFont font) {
    font.setPixelSize(13);
    return std::max(minimumWidth, QFontMetricsF(font).horizontalAdvance(title) + 24);
}

SwipeActionButton::SwipeActionButton(std::shared_ptr<ContextualAction> action, QWidget* parent)
    : QAbstractButton(parent), action_(std::move(action)) {
    setText(QString::fromStdString(action_->title()));
    setObjectName(QString::fromStdString(action_->title()));
    setFocusPolicy(Qt::StrongFocus);
}

void SwipeActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), action_->backgroundColor().toQColor());
    const bool hasTitle = !action_->title().empty();
    double y = height() / 2.0;
    // In a height of 60 the icon spans 7 to 29 and the title starts at 31; without a title the
    // icon is centred, 19 to 41.
    if (auto img = action_->image()) {
        const double side = 22;
        const double top = hasTitle ? y - side - 1 : y - side / 2;
        img->draw(p, QRectF((width() - side) / 2, top, side, side), Color::white());
        y = top + side + 2;
    }
    if (hasTitle) {
        p.setPen(Qt::white);
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        const QRectF r = action_->image() ? QRectF(0, y, width(), 18) : QRectF(rect());
        p.drawText(r, Qt::AlignHCenter | (action_->image() ? Qt::AlignTop : Qt::AlignVCenter), text());
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 2, Qt::DotLine));
        p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
    }
}

} // namespace kit
