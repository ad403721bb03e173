/*
 * A row of equally wide segments, painted by hand, of which one or none is selected. Mouse
 * releases and arrow keys go through selectSegmentByUser, which checks the index, stores it with
 * setSelectedSegmentIndex and sends ValueChanged; code that calls setSelectedSegmentIndex directly
 * changes the selection without sending an action. segmentAt and draw both divide the width by the
 * number of segments, and must keep doing so alike for clicks to match the picture.
 */
#include "kit/ui/SegmentedControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace kit {

SegmentedControl::SegmentedControl() : SegmentedControl(std::vector<std::string>{}) {}

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : titles_(std::move(titles)) {
    widget()->setFocusPolicy(Qt::TabFocus);
    setFrame({0, 0, 0, 32});
    titlesChanged();
}

// Has to follow every change to titles_, since the accessible description, the size hint and the
// picture all depend on them.
void SegmentedControl::titlesChanged() {
    QStringList names;
    for (auto& t : titles_)
        names << QString::fromStdString(t);
    widget()->setAccessibleDescription(names.join(QLatin1Char(',')));
    widget()->updateGeometry();
    setNeedsDisplay();
}

void SegmentedControl::setTitle(const std::string& title, int segment) {
    if (segment < 0)
        return;
    // Grows the control to reach the index, with empty titles in between: setting segment 4 of a
    // two-segment control makes five, with 2 and 3 blank.
    if (segment >= numberOfSegments())
        titles_.resize(std::size_t(segment) + 1);
    titles_[std::size_t(segment)] = title;
    titlesChanged();
}

std::string SegmentedControl::titleForSegment(int segment) const {
    return segment >= 0 && segment < numberOfSegments() ? titles_[std::size_t(segment)] : std::string();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An index out of range clears the selection instead of being clamped.
    selected_ = index >= 0 && index < numberOfSegments() ? index : NoSegment;
    setNeedsDisplay();
}

void SegmentedControl::setSelectedSegmentTintColor(std::optional<Color> color) {
    selectedTint_ = color;
    setNeedsDisplay();
}

int SegmentedControl::segmentAt(Point p) const {
    if (titles_.empty() || !bounds().contains(p))
        return NoSegment;
    const double w = bounds().width() / numberOfSegments();
    // In a width of 300 with three segments, x = 150 gives 150 / 100 = 1. The clamp keeps a point
    // on the far edge in the last segment.
    return std::clamp(int(p.x / w), 0, numberOfSegments() - 1);
}

// Sends the action even when the segment was already selected; a disabled control ignores the user
// altogether.
void SegmentedControl::selectSegmentByUser(int index) {
    if (!isEnabled() || index < 0 || index >= numberOfSegments())
        return;
    setSelectedSegmentIndex(index);
    sendActions(ValueChanged);
}

Size SegmentedControl::sizeThatFits(Size) const {
    QFontMetricsF fm(font_.toQFont());
    double widest = 0;
    for (auto& t : titles_)
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(t)));
    // The widest title sets the size of every segment: 40 wide among three gives (40 + 24) * 3 =
    // 192. An empty control is measured as one segment.
    return {std::ceil((widest + 24) * std::max(1, numberOfSegments())), 32};
}

bool SegmentedControl::handleEvent(QEvent* event) {
    // The press is ours too, so that a row or scroll view around the control does not take it.
    if (event->type() == QEvent::MouseButtonPress) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The release position alone decides the segment, so sliding to another one before letting
        // go selects that one. Releases of other buttons are taken without effect.
        if (me->button() == Qt::LeftButton)
            selectSegmentByUser(segmentAt({me->position().x(), me->position().y()}));
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        if (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right) {
            const int step = ke->key() == Qt::Key_Left ? -1 : 1;
            // Clamping makes the arrows stop at the ends rather than wrap round.
            selectSegmentByUser(std::clamp(selected_ + step, 0, numberOfSegments() - 1));
            return true;
        }
    }
    return false;
}

void SegmentedControl::draw(QPainter& painter) {
    const Rect b = bounds();
    if (titles_.empty() || b.isEmpty())
        return;
    const QRectF all(0.5, 0.5, b.width() - 1, b.height() - 1);
    // Applies to everything drawn after it, so a disabled control fades as a whole.
    painter.setOpacity(isEnabled() ? 1 : 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::fromRGB255(118, 118, 128, 0.12).toQColor());
    painter.drawRoundedRect(all, 8, 8);
    const double w = b.width() / numberOfSegments();
    if (selected_ >= 0) {
        // Inset by 2 on each side: index 1 of three in a width of 300 covers x 102 to 198.
        const QRectF seg(selected_ * w + 2, 2, w - 4, b.height() - 4);
        painter.setBrush((selectedTint_ ? *selectedTint_ : Color::white()).toQColor());
        painter.drawRoundedRect(seg, 7, 7);
    }
    painter.setFont(font_.toQFont());
    const QColor text = widget()->palette().color(QPalette::WindowText);
    for (int i = 0; i < numberOfSegments(); ++i) {
        // No divider touches the selected segment: with four segments and 1 selected, only the
        // line between 2 and 3 is drawn.
        if (i > 0 && i != selected_ && i - 1 != selected_) {
            painter.setPen(QPen(Color::fromWhite(0.5, 0.3).toQColor(), 1));
            painter.drawLine(QPointF(i * w, 8), QPointF(i * w, b.height() - 8));
        }
        painter.setPen(text);
        painter.drawText(QRectF(i * w + 4, 0, w - 8, b.height()), Qt::AlignCenter,
                         QString::fromStdString(titles_[std::size_t(i)]));
    }
}

} // namespace kit
