/*
 * Keeps the actions of at most one open row in swipe_, which lives from beginSwipeDrag to
 * closeSwipeNow. Drags, wheel and keys change how far it is open through setSwipeReveal, which
 * passes the value to layoutSwipeButtons to move the cell and its buttons. Reaching 0 ends the
 * swipe, so swipe_ can become null inside these calls.
 */
#include "kit/ui/lists/TableView.h"

#include "kit/ui/lists/detail/SwipeActionButton.h"
#include "kit/ui/lists/detail/TableSwipe.h"

#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

// The table view's trailing swipe actions: revealing them by drag, wheel, key or right-click, and
// performing one.

namespace kit {

namespace {
// A swipe past this share of the row's width performs the first action, where it allows that.
constexpr double kFullSwipeShare = 0.6;
} // namespace

// ---- swipe actions ----

double TableView::swipeActionsWidth() const {
    if (!swipe_)
        return 0;
    double w = 0;
    for (auto& a : swipe_->config->actions())
        w += SwipeActionButton::naturalWidth(QString::fromStdString(a->title()), widget()->font());
    return w;
}

bool TableView::showTrailingSwipeActions(const IndexPath& ip, bool animated) {
    if (swipe_ && swipe_->row == ip)
        return true;
    // The old swipe must be gone first: beginSwipeDrag overwrites swipe_ and would leave the old
    // buttons on screen.
    hideSwipeActions(false);
    beginSwipeDrag(ip);
    if (!swipe_)
        return false;
    setSwipeReveal(swipeActionsWidth(), animated);
    return true;
}

void TableView::beginSwipeDrag(const IndexPath& ip) {
    // Returning here or below leaves swipe_ as it was, so callers that closed the old one first
    // can read null as a row without actions. Without a data source the row counts as editable.
    if (!delegate_ || !cellForRow(ip) || (dataSource_ && !dataSource_->canEditRow(*this, ip)))
        return;
    auto config = delegate_->trailingSwipeActionsConfiguration(*this, ip);
    if (!config || config->actions().empty())
        return;
    swipe_ = std::make_unique<TableSwipe>();
    swipe_->row = ip;
    swipe_->config = config;
    // A child of content_, so it scrolls with the rows. The buttons are its children and go when
    // it is deleted.
    swipe_->overlay = new QWidget(content_);
    swipe_->overlay->setObjectName(QStringLiteral("swipeActions"));
    for (std::size_t i = 0; i < config->actions().size(); ++i) {
        auto* b = new SwipeActionButton(config->actions()[i], swipe_->overlay);
        // The button is also the connection's context, so the handler ends with it.
        QObject::connect(b, &QAbstractButton::clicked, b, [this, i] { performSwipeAction(i); });
        swipe_->buttons.push_back(b);
    }
    swipe_->overlay->show();
}

void TableView::layoutSwipeButtons() {
    if (!swipe_)
        return;
    auto cell = cellForRow(swipe_->row);
    // Without its cell there is nothing to open, so the swipe ends.
    if (!cell) {
        closeSwipeNow();
        return;
    }
    // The cell moves by the same amount as the buttons take up. With its right edge at 320, an
    // inset of 20 and a reveal of 120, they cover x 180 to 300.
    cell->setSwipeOffset(swipe_->reveal);
    const Rect r = cell->frame();
    const double reveal = swipe_->reveal;
    // The actions end where the row's content ends, clear of the section index.
    swipe_->overlay->setGeometry(int(std::lround(r.maxX() - cell->trailingInset_ - reveal)),
                                 int(std::lround(r.y())), int(std::lround(reveal)),
                                 int(std::lround(r.height())));
    swipe_->overlay->raise();
    // Buttons share the revealed width in proportion to their natural widths; the first sits nearest
    // the content, as on the phone platform.
    const double natural = swipeActionsWidth();
    // Natural widths of 80 and 60 at a reveal of 210 become 120 and 90. x adds up unrounded
    // shares, so rounding errors do not pile up.
    double x = 0;
    for (auto* b : swipe_->buttons) {
        const double w = SwipeActionButton::naturalWidth(b->text(), widget()->font());
        const double share = natural > 0 ? reveal * w / natural : 0;
        b->setGeometry(int(std::lround(x)), 0, int(std::lround(share)), int(std::lround(r.height())));
        x += share;
    }
}

void TableView::setSwipeReveal(double offset, bool animated) {
    if (!swipe_)
        return;
    // A running animation would go on writing its own values over the new one.
    if (swipe_->animation) {
        swipe_->animation->stop();
        swipe_->animation->deleteLater();
        swipe_->animation = nullptr;
    }
    // A widget that is not visible jumps straight to the end. An offset of 0 closes at once, so
    // callers must test swipe_ again.
    if (!animated || !widget()->isVisible()) {
        swipe_->reveal = offset;
        if (offset <= 0)
            closeSwipeNow();
        else
            layoutSwipeButtons();
        return;
    }
    auto* anim = new QVariantAnimation(widget());
    swipe_->animation = anim;
    anim->setStartValue(swipe_->reveal);
    anim->setEndValue(offset);
    anim->setDuration(200);
    anim->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(anim, &QVariantAnimation::valueChanged, widget(), [this](const QVariant& v) {
        if (!swipe_)
            return;
        swipe_->reveal = v.toDouble();
        layoutSwipeButtons();
    });
    QObject::connect(anim, &QVariantAnimation::finished, widget(), [this, offset] {
        // Closing waits for the next turn of the event loop, so the animation is not stopped from
        // inside its own signal. The reveal is tested again, as the row may have been opened anew
        // by then.
        if (swipe_ && offset <= 0)
            QTimer::singleShot(0, widget(), [this] {
                if (swipe_ && swipe_->reveal <= 0)
                    closeSwipeNow();
            });
    });
    anim->start();
}

void TableView::finishSwipeDrag() {
    if (!swipe_)
        return;
    const double width = swipeActionsWidth();
    // In a row 320 wide a swipe past 192 performs the first action, if allowed. Otherwise the
    // nearer end wins: with actions 140 wide, 80 opens fully and 60 closes.
    if (swipe_->config->performsFirstActionWithFullSwipe() &&
        swipe_->reveal > frame().width() * kFullSwipeShare) {
        performSwipeAction(0);
        return;
    }
    setSwipeReveal(swipe_->reveal > width / 2 ? width : 0, true);
}

void TableView::hideSwipeActions(bool animated) {
    if (swipe_)
        setSwipeReveal(0, animated);
}

void TableView::closeSwipeNow() {
    if (!swipe_)
        return;
    // Taken out of swipe_ first, so a call coming back here finds nothing left to close.
    auto swipe = std::move(swipe_);
    if (swipe->animation) {
        swipe->animation->stop();
        swipe->animation->deleteLater();
    }
    if (auto cell = cellForRow(swipe->row))
        cell->setSwipeOffset(0);
    swipe->overlay->hide();
    // Deleted later, since the call may come from a click on one of its own buttons.
    swipe->overlay->deleteLater();
}

std::optional<IndexPath> TableView::swipedRow() const {
    return swipe_ ? std::optional<IndexPath>(swipe_->row) : std::nullopt;
}

void TableView::performSwipeAction(std::size_t index) {
    if (!swipe_ || index >= swipe_->config->actions().size())
        return;
    // Action, cell and row are copied out, because the handler may close the swipe before it
    // returns.
    auto action = swipe_->config->actions()[index];
    auto cell = cellForRow(swipe_->row);
    const IndexPath row = swipe_->row;
    // The handler may keep the completion and call it late. alive tells whether the table still
    // exists, and done, shared by all copies, lets only the first call count.
    std::weak_ptr<bool> alive = alive_;
    auto done = std::make_shared<bool>(false);
    ContextualAction::Completion completion = [this, alive, done, row, action](bool performed) {
        if (alive.expired() || *done)
            return;
        *done = true;
        // Deleting the row replaces closing it; every other outcome closes the actions.
        if (performed && action->style() == ContextualAction::Style::Destructive)
            deleteRows({row}, RowAnimation::Automatic);
        else
            hideSwipeActions(true);
    };
    // An action without a handler counts as not performed, so even a destructive one only closes.
    if (action->handler())
        action->handler()(*action, cell.get(), completion);
    else
        completion(false);
}

} // namespace kit
