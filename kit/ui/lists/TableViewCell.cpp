/*
 * Builds a table row out of child views, measures and lays them out, and paints what has no view
 * of its own: the selection shade, the separator, the focus ring and the accessory marks.
 * Measuring and layout both reserve the right edge through accessoryWidth, so a change to one
 * usually needs the same change in the other. Selection and highlight meet in a single shade
 * strength, which an animation may drive and drawBackground reads. The swipe offset moves the
 * child views in layoutSubviews and the painted mark in draw, so both must apply it. The table
 * drives the private setters as a friend and resets the cell through prepareForReuse.
 */
#include "kit/ui/lists/TableViewCell.h"

#include "kit/ui/Button.h"
#include "kit/ui/detail/FocusRing.h"
#include "kit/ui/lists/TableView.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QVariantAnimation>
#include <QWidget>

#include <cmath>

namespace kit {

namespace {
constexpr double kMargin = 16;
constexpr double kMinimumHeight = 44;
constexpr double kIndicatorWidth = 20;
} // namespace

TableViewCell::TableViewCell(Style style, std::string reuseIdentifier)
    : View(Rect{0, 0, 320, kMinimumHeight}), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    contentView_ = std::make_shared<View>(bounds());
    addSubview(contentView_);
    imageView_ = std::make_shared<ImageView>();
    imageView_->setHidden(true);
    contentView_->addSubview(imageView_);
    textLabel_ = std::make_shared<Label>();
    contentView_->addSubview(textLabel_);
    // The default style leaves detailTextLabel_ null, so code that uses it must branch on the
    // style first.
    if (style_ != Style::Default) {
        detailTextLabel_ = std::make_shared<Label>();
        if (style_ == Style::Subtitle)
            detailTextLabel_->setFont(Font::systemFont(12));
        else
            detailTextLabel_->setTextColor(Color::gray());
        contentView_->addSubview(detailTextLabel_);
    }
    setBackgroundColor(Color::fromQColor(widget()->palette().color(QPalette::Base)));
}

TableViewCell::~TableViewCell() = default;

// Needs both requests: the type changes the width left for the content, and its mark is painted by
// draw rather than being a view.
void TableViewCell::setAccessoryType(AccessoryType type) {
    accessoryType_ = type;
    setNeedsLayout();
    setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_ == view)
        return;
    if (accessoryView_)
        accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) {
        addSubview(accessoryView_);
        // Buttons of an accessory are pressed from their row (Enter or Space on it), so Tab
        // does not stop at each of them.
        for (QWidget* child : accessoryView_->widget()->findChildren<QWidget*>())
            if (dynamic_cast<Button*>(View::fromWidget(child)))
                child->setFocusPolicy(Qt::NoFocus);
    }
    setNeedsLayout();
    layoutIfNeeded();
}

// Without a table there is nothing to repaint, since drawBackground draws a separator only when
// table_ is set.
void TableViewCell::setSeparatorInset(const EdgeInsets& insets) {
    separatorInset_ = insets;
    if (table_)
        table_->setNeedsDisplay();
}

// Stops a running animation first, so that two never write shade_ at once. The new one starts from
// the current strength: a fade interrupted at 0.4 goes on from 0.4 instead of jumping. A finished
// animation stays in shadeAnimation_ until the next call, and the cell's widget owns it.
void TableViewCell::animateSelectionShade(double to, bool animated) {
    if (shadeAnimation_) {
        shadeAnimation_->stop();
        shadeAnimation_->deleteLater();
        shadeAnimation_ = nullptr;
    }
    if (!animated || shade_ == to) {
        shade_ = to;
        setNeedsDisplay();
        return;
    }
    shadeAnimation_ = new QVariantAnimation(widget());
    shadeAnimation_->setStartValue(shade_);
    shadeAnimation_->setEndValue(to);
    shadeAnimation_->setDuration(300);
    QObject::connect(shadeAnimation_, &QVariantAnimation::valueChanged, widget(), [this](const QVariant& v) {
        shade_ = v.toDouble();
        setNeedsDisplay();
    });
    shadeAnimation_->start();
}

// The shade stays at 1 while either flag holds, so ending the highlight of a selected row does not
// make it flicker.
void TableViewCell::setSelected(bool selected, bool animated) {
    selected_ = selected;
    animateSelectionShade(selected_ || highlighted_ ? 1 : 0, animated);
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
    highlighted_ = highlighted;
    animateSelectionShade(selected_ || highlighted_ ? 1 : 0, animated);
}

// Clears only what the table put on the cell, without animation. Texts, image and accessory keep
// the old row's values, so whoever fills the cell must set them again. An override that leaves
// this call out would carry the old ring, shade and swipe offset to another row.
void TableViewCell::prepareForReuse() {
    setShowsFocusRing(false);
    setSelected(false);
    setHighlighted(false);
    setSwipeOffset(0);
}

// Includes the margin beside the accessory: a painted mark takes 20 + 16 = 36, a view its own
// width plus 16.
double TableViewCell::accessoryWidth() const {
    if (accessoryView_)
        return accessoryView_->frame().width() + kMargin;
    return accessoryType_ == AccessoryType::None ? 0 : kIndicatorWidth + kMargin;
}

void TableViewCell::setShowsFocusRing(bool shows) {
    if (focusRing_ == shows)
        return;
    focusRing_ = shows;
    setNeedsDisplay();
}

void TableViewCell::setSwipeOffset(double offset) {
    offset = std::max(0.0, offset);
    // Every cell that leaves the screen or is reused is reset to no offset: most never had one,
    // and laying one out again measures its texts.
    if (offset == swipeOffset_)
        return;
    swipeOffset_ = offset;
    layoutSubviews();
}

// A width of zero or less means the present width. With 320, no image and no accessory, texts wrap
// at 320 - 32 = 288; a subtitle row with texts 20 and 15 high then needs 20 + 15 + 20 = 55, while
// shorter content stays at 44.
Size TableViewCell::sizeThatFits(Size size) const {
    const double width = size.width > 0 ? size.width : frame().width();
    double height = kMinimumHeight;
    const double textWidth =
        std::max(10.0, width - 2 * kMargin - accessoryWidth() -
                           (imageView_->image() ? imageView_->frame().width() + kMargin : 0));
    if (style_ == Style::Subtitle) {
        const double text = textLabel_->text().empty() ? 0 : textLabel_->sizeThatFits({textWidth, 0}).height;
        const double detail =
            detailTextLabel_->text().empty() ? 0 : detailTextLabel_->sizeThatFits({textWidth, 0}).height;
        height = std::max(height, text + detail + 20);
    } else if (!textLabel_->text().empty()) {
        height = std::max(height, textLabel_->sizeThatFits({textWidth, 0}).height + 22);
    }
    // Content of a prototype laid out by frames: keep room below its lowest view.
    for (auto& sub : contentView_->subviews()) {
        // The standard views get their frames from the cell's current height, so counting them
        // would keep a once tall cell from ever measuring smaller.
        if (sub == textLabel_ || sub == detailTextLabel_ || sub == imageView_ || sub->isHidden())
            continue;
        height = std::max(height, std::ceil(sub->frame().maxY()));
    }
    if (accessoryView_)
        height = std::max(height, accessoryView_->frame().height());
    return {width, height};
}

void TableViewCell::layoutSubviews() {
    View::layoutSubviews();
    const Rect b{0, 0, std::max(0.0, frame().width() - trailingInset_), frame().height()};
    const double acc = accessoryWidth();
    // The swipe changes only the position, not the width, so texts do not wrap anew while the row
    // slides.
    contentView_->setFrame({-swipeOffset_, 0, std::max(0.0, b.width() - acc), b.height()});
    if (accessoryView_) {
        const Rect f = accessoryView_->frame();
        accessoryView_->setFrame({b.width() - kMargin - f.width() - swipeOffset_,
                                  std::round((b.height() - f.height()) / 2), f.width(), f.height()});
    }
    const Rect c = contentView_->bounds();
    double x = kMargin;
    if (auto img = imageView_->image()) {
        const Size n = img->size();
        // Fits the image's height and keeps its proportions: 100 by 50 in a row 44 high gives side
        // 36 and width 72, so the text starts at 16 + 72 + 16 = 104.
        const double side = std::min({n.width, n.height, c.height() - 8});
        const double w = n.height > 0 ? side * n.width / n.height : side;
        imageView_->setHidden(false);
        imageView_->setFrame({x, std::round((c.height() - side) / 2), w, side});
        x += w + kMargin;
    } else {
        imageView_->setHidden(true);
    }
    // The accessory's width already holds a margin, so a gap of 4 is enough beside it. At 320 with
    // a chevron, the content is 284 wide and the text ends at 280.
    const double right = c.width() - (acc > 0 ? 4 : kMargin);
    const double textWidth = std::max(0.0, right - x);
    switch (style_) {
    case Style::Subtitle: {
        const double th = textLabel_->sizeThatFits({textWidth, 0}).height;
        const double dh =
            detailTextLabel_->text().empty() ? 0 : detailTextLabel_->sizeThatFits({textWidth, 0}).height;
        const double top = std::round((c.height() - th - dh) / 2);
        textLabel_->setFrame({x, top, textWidth, th});
        detailTextLabel_->setFrame({x, top + th, textWidth, dh});
        break;
    }
    case Style::Value1: {
        // The detail takes its natural width but at most half, so a long value cannot push the
        // title out.
        const double dw = std::min(textWidth / 2, detailTextLabel_->sizeThatFits({0, 0}).width);
        textLabel_->setFrame({x, 0, std::max(0.0, textWidth - dw - 8), c.height()});
        detailTextLabel_->setTextAlignment(TextAlignment::Right);
        detailTextLabel_->setFrame({right - dw, 0, dw, c.height()});
        break;
    }
    case Style::Value2: {
        const double lw = std::min(textWidth, 90.0);
        textLabel_->setTextAlignment(TextAlignment::Right);
        textLabel_->setFrame({x, 0, lw, c.height()});
        detailTextLabel_->setFrame({x + lw + 6, 0, std::max(0.0, textWidth - lw - 6), c.height()});
        break;
    }
    case Style::Default:
        textLabel_->setFrame({x, 0, textWidth, c.height()});
        break;
    }
}

void TableViewCell::drawBackground(QPainter& painter) {
    View::drawBackground(painter);
    if (shade_ > 0 && selectionStyle_ != SelectionStyle::None)
        painter.fillRect(QRectF(0, 0, frame().width(), frame().height()),
                         Color::fromWhite(0.5, 0.25 * shade_).toQColor());
    // The table marks which rows draw a separator along their bottom edge.
    if (table_ && widget()->property("kitSeparator").toBool()) {
        const EdgeInsets inset = separatorInset_.value_or(table_->separatorInset());
        const double y = frame().height() - 0.5;
        // One device pixel thick: 0.5 at a ratio of 2.
        const double width = 1 / std::max(1.0, widget()->devicePixelRatioF());
        const double left = inset.left, right = frame().width() - inset.right;
        // The rectangle that a line of this width from left to right along y covers with its
        // square caps: filled rather than stroked, which costs a tenth as much with antialiasing.
        painter.fillRect(QRectF(left - width / 2, y - width / 2, right - left + width, width),
                         table_->separatorColor().toQColor());
    }
}

void TableViewCell::draw(QPainter& painter) {
    if (focusRing_)
        FocusRing::draw(painter, QRectF(0, 0, frame().width() - trailingInset_, frame().height()),
                        FocusRing::colorFor(table_ ? table_->widget() : widget()));
    if (accessoryView_ || accessoryType_ == AccessoryType::None)
        return;
    const Rect b = bounds();
    // The centre of the strip that accessoryWidth reserved: 320 - 16 - 10 = 294 in an unswiped row
    // without a trailing inset.
    const double cx = b.width() - trailingInset_ - kMargin - kIndicatorWidth / 2 - swipeOffset_,
                 cy = b.height() / 2;
    painter.setBrush(Qt::NoBrush);
    switch (accessoryType_) {
    case AccessoryType::DisclosureIndicator: {
        painter.setPen(QPen(Color::fromWhite(0.7).toQColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath chevron;
        chevron.moveTo(cx - 3, cy - 6);
        chevron.lineTo(cx + 3, cy);
        chevron.lineTo(cx - 3, cy + 6);
        painter.drawPath(chevron);
        break;
    }
    case AccessoryType::Checkmark: {
        painter.setPen(QPen(tintColor().toQColor(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        QPainterPath tick;
        tick.moveTo(cx - 7, cy);
        tick.lineTo(cx - 2, cy + 5);
        tick.lineTo(cx + 7, cy - 6);
        painter.drawPath(tick);
        break;
    }
    // Both detail types share this circled letter.
    default:
        painter.setPen(QPen(tintColor().toQColor(), 1.5));
        painter.drawEllipse(QPointF(cx, cy), 9, 9);
        painter.drawText(QRectF(cx - 9, cy - 9, 18, 18), Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
}

} // namespace kit
