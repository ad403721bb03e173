/*
 * Draws titles as a vertically centred column and turns presses and drags on it into jumps of the
 * table. Drawing and hit testing derive the same step and top from the frame and the title count,
 * so they must change together.
 */
#include "kit/ui/lists/detail/TableSectionIndex.h"

#include "kit/ui/lists/TableView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kit {

// With 10 titles in a height of 400 the step is 16 and the top 120, so y = 150 gives 1. Points
// above or below the column clamp to the first or last title.
int TableSectionIndex::indexAt(double y) const {
    if (titles.empty())
        return -1;
    const double step = itemHeight();
    const double top = (frame().height() - step * double(titles.size())) / 2;
    return std::clamp(int(std::floor((y - top) / step)), 0, int(titles.size()) - 1);
}

double TableSectionIndex::itemHeight() const {
    return titles.empty() ? 0 : std::min(16.0, frame().height() / double(titles.size()));
}

void TableSectionIndex::draw(QPainter& p) {
    const double step = itemHeight();
    const double top = (frame().height() - step * double(titles.size())) / 2;
    QFont f = p.font();
    f.setPixelSize(std::max(6, int(std::min(11.0, step - 2))));
    f.setBold(true);
    p.setFont(f);
    p.setPen(tintColor().toQColor());
    for (std::size_t i = 0; i < titles.size(); ++i)
        p.drawText(QRectF(0, top + step * double(i), frame().width(), step), Qt::AlignCenter,
                   QString::fromStdString(titles[i]));
}

bool TableSectionIndex::handleEvent(QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (e->type() == QEvent::MouseButtonPress || (me->buttons() & Qt::LeftButton)) {
            const int i = indexAt(me->position().y());
            // A drag within one title jumps once; the release resets last_, so pressing the same
            // title again jumps again.
            if (i >= 0 && i != last_)
                table_->jumpToSectionIndex(i);
            last_ = i;
        }
        e->accept();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        last_ = -1;
        e->accept();
        return true;
    }
    return false;
}

} // namespace kit
