/*
 * Lays out sections of items in lines, scrolling vertically, and keeps views on show just for what
 * is in sight. A reload takes the counts from the data source, computeLayout turns them and the
 * delegate's sizes into frames in content coordinates, and placeInSight trades views with two
 * reuse pools to match the scrolled-to area. Scrolling, resizing and reloading meet in
 * layoutVisible, which hands these steps to ListLayoutPass. Mouse and keyboard work on the same
 * frames: a click is looked up by its point, while the keyboard walks through the parts the cells
 * offer and marks one with a ring.
 */
#include "kit/ui/lists/CollectionView.h"

#include "kit/ui/Button.h"
#include "kit/ui/detail/FocusRing.h"
#include "kit/ui/lists/detail/FocusRingView.h"
#include "kit/ui/lists/detail/ListLayoutPass.h"
#include "kit/ui/lists/detail/ReusePool.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kit {

CollectionView::CollectionView(const Rect& frame)
    : ScrollView(frame), pass_(std::make_unique<ListLayoutPass>()),
      cellPool_(std::make_unique<ReusePool<CollectionViewCell>>()),
      supplementaryPool_(std::make_unique<ReusePool<CollectionReusableView>>()) {
    // The view rings the part of a card that has the keyboard, not itself (see FocusRing).
    widget()->setProperty(FocusRing::drawsOwnRingProperty, true);
}

// This body runs before the base class is torn down, so the views go while the content widget they
// are parented to still exists.
CollectionView::~CollectionView() {
    focusRing_.reset();
    visible_.clear();
    headers_.clear();
    cellPool_->clear();
    supplementaryPool_->clear();
}

// The new source is not asked here: its counts are read when the layout pass runs reloadNow.
void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    dataSource_ = dataSource;
    pass_->setNeedsReload();
    setNeedsLayout();
}

// The counts do not depend on the delegate, so the frames are computed again without a reload, and
// cells that stay in sight are kept.
void CollectionView::setDelegate(CollectionViewDelegateFlowLayout* delegate) {
    delegate_ = delegate;
    layoutDirty_ = true;
    setNeedsLayout();
}

void CollectionView::registerCellFactory(const std::string& identifier, CellFactory factory) {
    cellPool_->registerFactory(identifier, std::move(factory));
}

// The key must be built as in dequeueReusableSupplementaryView, or the factory would not be found
// there.
void CollectionView::registerSupplementaryViewFactory(const std::string& kind, const std::string& identifier,
                                                      SupplementaryFactory factory) {
    supplementaryPool_->registerFactory(supplementaryKey(kind, identifier), std::move(factory));
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath&) {
    return cellPool_->dequeue(identifier, contentWidget(),
                              [] { return std::make_shared<CollectionViewCell>(); });
}

std::shared_ptr<CollectionReusableView>
CollectionView::dequeueReusableSupplementaryView(const std::string& kind, const std::string& identifier,
                                                 const IndexPath&) {
    // The pool files supplementary views under kind and identifier together.
    return supplementaryPool_->dequeue(supplementaryKey(kind, identifier), contentWidget(),
                                       [] { return std::make_shared<CollectionReusableView>(); });
}

// Answers from the counts of the last reload, not from the data source. A section out of range has
// 0 items, and callers rely on that to check a whole index path with one comparison.
int CollectionView::numberOfItems(int section) const {
    return section >= 0 && section < numberOfSections() ? int(sections_[std::size_t(section)].items.size())
                                                        : 0;
}

void CollectionView::reloadData() {
    pass_->reloadData(*this, [this] { layoutVisible(); });
}

// Shown views go back to the pools before the data source is asked, so no view stays filed under
// an index path of the old data. They are hidden here, and placeInSight shows those that are
// handed out again.
void CollectionView::reloadNow() {
    for (auto& [ip, cell] : visible_) {
        cell->widget()->hide();
        cellPool_->put(cell);
    }
    visible_.clear();
    for (auto& [s, header] : headers_) {
        header->widget()->hide();
        supplementaryPool_->put(header);
    }
    headers_.clear();
    sections_.clear();
    if (dataSource_) {
        // A negative count from the data source is taken as 0; as a size_t it would become a huge
        // one.
        const int count = std::max(0, dataSource_->numberOfSections(*this));
        sections_.resize(std::size_t(count));
        for (int s = 0; s < count; ++s)
            sections_[std::size_t(s)].items.resize(
                std::size_t(std::max(0, dataSource_->numberOfItems(*this, s))));
    }
    // The keyboard stays where it was when that item is still there.
    if (keyPart_ && keyPart_->first.item() >= numberOfItems(keyPart_->first.section))
        keyPart_.reset();
    // The resized sections hold item counts but no positions or sizes yet; computeLayout fills
    // these in before anything is placed.
    layoutDirty_ = true;
}

// Walks the sections from top to bottom with y as the running edge: header, top inset, lines,
// bottom inset. The final y becomes the content height.
void CollectionView::computeLayout() {
    // Cleared before the delegate is asked, so that a change which sets the flag during those
    // calls is kept for the next pass.
    layoutDirty_ = false;
    const double width = frame().width();
    double y = 0;
    for (int s = 0; s < numberOfSections(); ++s) {
        Section& sec = sections_[std::size_t(s)];
        auto ask = [&](auto answer, auto fallback) { return answer.value_or(fallback); };
        // Each value is settled by itself: the delegate's answer if it gives one, else the one in
        // layout_. A delegate may thus override the insets and leave the spacing alone.
        const EdgeInsets inset = ask(delegate_ ? delegate_->insetForSection(*this, layout_, s) : std::nullopt,
                                     layout_.sectionInset);
        const double lineSpacing =
            ask(delegate_ ? delegate_->minimumLineSpacingForSection(*this, layout_, s) : std::nullopt,
                layout_.minimumLineSpacing);
        const double itemSpacing =
            ask(delegate_ ? delegate_->minimumInteritemSpacingForSection(*this, layout_, s) : std::nullopt,
                layout_.minimumInteritemSpacing);
        const Size headerSize =
            ask(delegate_ ? delegate_->referenceSizeForHeader(*this, layout_, s) : std::nullopt,
                layout_.headerReferenceSize);
        // The header spans the full width of the view, whatever width was asked for, and lies
        // above the section's insets. With height 0 it takes no room and gets no view.
        sec.header = {0, y, width, headerSize.height};
        y += headerSize.height + inset.top;

        // Fill lines left to right; full lines spread their items over the width.
        const double left = inset.left, right = width - inset.right;
        std::vector<std::size_t> line;
        double x = left, lineHeight = 0;
        bool firstLine = true;
        // Settles the line's items, whose final x and y depend on the whole line. It does nothing
        // for an empty line, so a section without items adds just its header and insets.
        auto closeLine = [&](bool last) {
            if (line.empty())
                return;
            double used = 0;
            for (auto i : line)
                used += sec.items[i].width();
            const double free = std::max(0.0, right - left - used);
            // The free width replaces the minimum spacing. With left 10, right 310 and three items
            // of width 90, 30 is free, the gap is 15 and the items start at 10, 115 and 220. A
            // last line of two is spread the same way, to 10 and 220.
            if (line.size() > 1) {
                const double gap = free / double(line.size() - 1);
                double cx = left;
                for (auto i : line) {
                    sec.items[i].origin.x = cx;
                    cx += sec.items[i].width() + gap;
                }
            } else if (firstLine && last) {
                sec.items[line.front()].origin.x = left + free / 2; // a lone item is centred
            }
            // Items are centred vertically in their line: beside one of height 60, one of height
            // 40 is moved down by 10.
            for (auto i : line)
                sec.items[i].origin.y = y + (lineHeight - sec.items[i].height()) / 2;
            y += lineHeight;
            line.clear();
            firstLine = false;
        };
        for (std::size_t i = 0; i < sec.items.size(); ++i) {
            const Size size =
                ask(delegate_ ? delegate_->sizeForItem(*this, layout_, {s, int(i)}) : std::nullopt,
                    layout_.itemSize);
            // An item wider than the space still gets a line of its own, since an empty line is
            // not closed. The 0.001 keeps rounding errors from breaking a line whose widths add up
            // to exactly the space.
            if (!line.empty() && x + size.width > right + 0.001) {
                closeLine(false);
                y += lineSpacing;
                x = left;
                lineHeight = 0;
            }
            // The y stays 0 until closeLine, as the line's height is known only when its last item
            // is in. A single item on a later line keeps this x, at the left edge.
            sec.items[i] = {x, 0, size.width, size.height};
            line.push_back(i);
            x += size.width + itemSpacing;
            lineHeight = std::max(lineHeight, size.height);
        }
        closeLine(true);
        y += inset.bottom;
    }
    setContentSize({width, y});
}

void CollectionView::layoutSubviews() {
    ScrollView::layoutSubviews();
    layoutDirty_ = true; // the width decides the lines
    layoutVisible();
}

void CollectionView::contentOffsetDidChange() {
    layoutVisible();
}

// The ring is updated after the cells are placed, because its frame is taken from the cell under
// it.
void CollectionView::layoutVisible() {
    if (pass_->run(
            *this, [this] { reloadNow(); }, [this] { placeInSight(); }))
        updateFocusRing();
}

void CollectionView::placeInSight() {
    if (layoutDirty_)
        computeLayout();
    // The sight is in content coordinates, like the frames in sections_, so the two can be
    // compared directly.
    const Rect sight{0, contentOffset().y, frame().width(), frame().height()};

    // Both lists are filled in ascending order, which the binary searches below need.
    std::vector<IndexPath> wanted;
    std::vector<int> wantedHeaders;
    for (int s = 0; s < numberOfSections(); ++s) {
        const Section& sec = sections_[std::size_t(s)];
        if (sec.header.height() > 0 && sec.header.intersects(sight))
            wantedHeaders.push_back(s);
        for (std::size_t i = 0; i < sec.items.size(); ++i)
            if (sec.items[i].intersects(sight))
                wanted.push_back({s, int(i)});
    }
    // Views that left the sight go to the pools before new ones are asked for, so the data source
    // can get them back through the dequeue methods in this same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            it->second->widget()->hide();
            cellPool_->put(it->second);
            it = visible_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = headers_.begin(); it != headers_.end();) {
        if (!std::binary_search(wantedHeaders.begin(), wantedHeaders.end(), it->first)) {
            it->second->widget()->hide();
            supplementaryPool_->put(it->second);
            it = headers_.erase(it);
        } else {
            ++it;
        }
    }
    // Items already on show keep their cell and are not asked for again. Where the data source
    // gives no cell, the item is left out of visible_ and asked for again in the next pass.
    for (const IndexPath& ip : wanted) {
        if (visible_.count(ip) || !dataSource_)
            continue;
        auto cell = dataSource_->cellForItem(*this, ip);
        if (!cell)
            continue;
        // Qt hides a widget when its parent changes; the show() further down makes it visible
        // again.
        if (cell->widget()->parentWidget() != contentWidget())
            cell->widget()->setParent(contentWidget());
        // The keyboard reaches the cell's controls through the view's own focus, not by Tab.
        for (const auto& part : cell->keyboardParts())
            if (part.control)
                part.control->widget()->setFocusPolicy(Qt::NoFocus);
        visible_[ip] = cell;
    }
    for (int s : wantedHeaders) {
        if (headers_.count(s) || !dataSource_)
            continue;
        auto header = dataSource_->viewForSupplementaryElement(*this, ElementKindSectionHeader, {s, 0});
        if (!header)
            continue;
        if (header->widget()->parentWidget() != contentWidget())
            header->widget()->setParent(contentWidget());
        headers_[s] = header;
    }
    // Kept views get their frames again too, since a new layout may have moved them. The indexes
    // are valid: whatever is not among the wanted paths was taken out above, and those come from
    // the current sections_.
    for (auto& [ip, cell] : visible_) {
        cell->setFrame(sections_[std::size_t(ip.section)].items[std::size_t(ip.item())]);
        cell->layoutIfNeeded();
        cell->widget()->show();
    }
    for (auto& [s, header] : headers_) {
        header->setFrame(sections_[std::size_t(s)].header);
        header->layoutIfNeeded();
        header->widget()->show();
    }
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItem(const IndexPath& ip) const {
    return viewAt(visible_, ip);
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    return allViews(visible_);
}

// Takes a point in content coordinates, so callers add the scroll offset to a point of the view.
// Headers and the gaps between items give no path.
std::optional<IndexPath> CollectionView::indexPathForItem(Point point) {
    if (pass_->needsReload() || layoutDirty_)
        layoutVisible();
    for (int s = 0; s < numberOfSections(); ++s) {
        const auto& items = sections_[std::size_t(s)].items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].contains(point))
                return IndexPath{s, int(i)};
    }
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    return pathOf(visible_, cell);
}

// Works for items out of sight too, as frames are kept for the whole content. A path that does not
// exist gives an empty rectangle.
Rect CollectionView::frameForItem(const IndexPath& ip) {
    if (pass_->needsReload() || layoutDirty_)
        layoutVisible();
    if (ip.item() < 0 || ip.item() >= numberOfItems(ip.section))
        return {};
    return sections_[std::size_t(ip.section)].items[std::size_t(ip.item())];
}

// Counts shown and pooled views alike; the focus ring is not among them.
std::size_t CollectionView::materializedViewCount() const {
    return visible_.size() + headers_.size() + cellPool_->pooledCount() + supplementaryPool_->pooledCount();
}

void CollectionView::tapItem(const IndexPath& ip) {
    if (ip.item() < 0 || ip.item() >= numberOfItems(ip.section))
        return;
    if (delegate_)
        delegate_->didSelectItem(*this, ip);
}

// ---- keyboard ----

std::optional<IndexPath> CollectionView::neighbour(const IndexPath& ip, int step) const {
    // Passes over empty sections. With sections of 3, 0 and 2 items, a step of 1 from item 2 of
    // section 0 gives item 0 of section 2, and a step of -1 leads back. Starting at item -1 of
    // section 0 finds the very first item.
    IndexPath next{ip.section, ip.item() + step};
    while (next.section >= 0 && next.section < numberOfSections()) {
        if (next.item() >= 0 && next.item() < numberOfItems(next.section))
            return next;
        if (next.item() < 0) {
            if (--next.section < 0)
                break;
            next.row = numberOfItems(next.section) - 1;
        } else {
            ++next.section;
            next.row = 0;
        }
    }
    return std::nullopt;
}

// Scrolls no further than needed. With a height of 600 and the top at 0, a rectangle from 700 to
// 800 gives min(692, 208) = 208, which puts its end 8 above the lower edge. One from 700 to 1500
// gives min(692, 908) = 692, so a rectangle too tall to fit shows its start.
void CollectionView::scrollToVisible(const Rect& rect) {
    constexpr double kMargin = 8;
    const double top = contentOffset().y, height = frame().height();
    if (rect.minY() - kMargin < top)
        scrollToY(rect.minY() - kMargin);
    else if (rect.maxY() + kMargin > top + height)
        scrollToY(std::min(rect.minY() - kMargin, rect.maxY() + kMargin - height));
}

// The parts are known only to a cell on show, so asking for them may scroll the view. The result
// is empty when the item has no cell even then.
std::vector<CollectionViewCell::KeyboardPart> CollectionView::partsOf(const IndexPath& ip) {
    auto cell = cellForItem(ip);
    if (!cell) { // out of sight: bring it in first
        scrollToVisible(frameForItem(ip));
        cell = cellForItem(ip);
    }
    return cell ? cell->keyboardParts() : std::vector<CollectionViewCell::KeyboardPart>{};
}

// With acrossItems the move goes from item to item and keeps the part's index; otherwise it goes
// part by part and on to the next item at the end. With nowhere left to go, the part stays.
void CollectionView::moveKeyPart(int step, bool acrossItems) {
    if (pass_->needsReload() || layoutDirty_)
        layoutVisible();
    // Skips items without parts. The item it returns has at least one, so the last index taken
    // from its size below is not negative.
    auto firstReachable = [&](std::optional<IndexPath> ip, int direction) {
        while (ip && partsOf(*ip).empty())
            ip = neighbour(*ip, direction);
        return ip;
    };
    // Without a part on an existing item, the move just picks one, whatever its direction: Up also
    // searches forward from the first item in sight.
    if (!keyPart_ || keyPart_->first.item() >= numberOfItems(keyPart_->first.section)) {
        // The first move lands on the first item in sight.
        std::optional<IndexPath> start =
            visible_.empty() ? neighbour({0, -1}, 1) : std::optional<IndexPath>(visible_.begin()->first);
        if (auto ip = firstReachable(start, 1))
            keyPart_ = {{*ip, 0}};
        updateFocusRing();
        return;
    }
    auto [ip, part] = *keyPart_;
    if (acrossItems) {
        // The index is cut to what the next item has: from part 2 to an item with two parts, it
        // becomes 1.
        if (auto next = firstReachable(neighbour(ip, step), step))
            keyPart_ = {{*next, std::min(part, int(partsOf(*next).size()) - 1)}};
    } else {
        // If the item was scrolled away, partsOf brings it back first, so the keys go on from
        // where the keyboard was.
        const int count = int(partsOf(ip).size());
        if (part + step >= 0 && part + step < count)
            keyPart_->second = part + step;
        else if (auto next = firstReachable(neighbour(ip, step), step))
            keyPart_ = {{*next, step > 0 ? 0 : int(partsOf(*next).size()) - 1}};
    }
    if (auto frame = partFrame(*keyPart_)) // keep the part in sight
        scrollToVisible(*frame);
    updateFocusRing();
}

// The part's area is relative to its cell, the result to the content: an area at (5, 60) in a cell
// at (10, 200) gives (15, 260). An empty area stands for the whole cell. There is no frame while
// the cell is out of sight.
std::optional<Rect> CollectionView::partFrame(const std::pair<IndexPath, int>& part) const {
    auto cell = cellForItem(part.first);
    if (!cell)
        return std::nullopt;
    auto parts = cell->keyboardParts();
    if (part.second < 0 || part.second >= int(parts.size()))
        return std::nullopt;
    const Rect area = parts[std::size_t(part.second)].area;
    const Rect cellFrame = cell->frame();
    return area.isEmpty() ? cellFrame : area.offsetBy(cellFrame.x(), cellFrame.y());
}

// Returns whether the key was used. A part without a control stands for the item itself and
// selects it as a click would; a disabled control does nothing but still uses up the key.
bool CollectionView::pressKeyPart() {
    if (!keyPart_)
        return false;
    const auto [ip, index] = *keyPart_;
    auto parts = partsOf(ip);
    if (index < 0 || index >= int(parts.size()))
        return false;
    Control* control = parts[std::size_t(index)].control;
    if (!control) {
        tapItem(ip);
    } else if (control->isEnabled()) {
        if (auto* button = dynamic_cast<Button*>(control))
            button->performClick();
        else
            control->sendActions(Control::TouchUpInside);
    }
    return true;
}

// Hides the ring when the view has no marked focus, no part is chosen or the part's cell is not on
// show; the chosen part itself is kept.
void CollectionView::updateFocusRing() {
    const std::optional<Rect> frame = hasFocus_ && keyPart_ ? partFrame(*keyPart_) : std::nullopt;
    if (!frame) {
        if (focusRing_)
            focusRing_->setHidden(true);
        return;
    }
    if (!focusRing_) {
        focusRing_ = std::make_shared<FocusRingView>();
        // As a child of the content widget, the ring shares the cells' coordinates and can take
        // the part's frame unchanged.
        focusRing_->widget()->setParent(contentWidget());
    }
    focusRing_->setFrame(*frame);
    focusRing_->setHidden(false);
    focusRing_->widget()->show();
    // Qt puts newly added children on top, so cells placed since the last update would cover the
    // ring.
    focusRing_->widget()->raise();
}

std::optional<Rect> CollectionView::keyboardFocusFrame() const {
    if (!focusRing_ || focusRing_->isHidden())
        return std::nullopt;
    return focusRing_->frame();
}

void CollectionView::focusInEvent(QFocusEvent* event) {
    // As desktops do, focus that the keyboard moved is marked; a click is not.
    hasFocus_ = FocusRing::marks(event->reason());
    // With no part chosen yet, this move picks the first one in sight; an earlier choice is kept
    // when the focus comes back.
    if (hasFocus_ && !keyPart_)
        moveKeyPart(1, false);
    updateFocusRing();
}

bool CollectionView::keyPressEvent(QKeyEvent* event) {
    // Shift is not among these, so Shift with an arrow moves like the arrow alone.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (!hasFocus_) { // the keyboard comes into play after a click
        hasFocus_ = true;
        updateFocusRing();
    }
    switch (event->key()) {
    case Qt::Key_Down:
    // Up and Down visit each part of an item in turn, while Left and Right go straight to the
    // neighbouring item.
    case Qt::Key_Up:
        moveKeyPart(event->key() == Qt::Key_Down ? 1 : -1, false);
        return true;
    case Qt::Key_Right:
    case Qt::Key_Left:
        moveKeyPart(event->key() == Qt::Key_Right ? 1 : -1, true);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Without a chosen part this is false, and the key goes on to the scroll view.
        return pressKeyPart();
    default:
        return false;
    }
}

// A click is a press and a release on the same item.
bool CollectionView::mouseButtonEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    // The event's point is relative to the view; adding the scroll offset makes it a point of the
    // content.
    const auto ip = indexPathForItem({event->position().x(), event->position().y() + contentOffset().y});
    if (event->type() == QEvent::MouseButtonPress) {
        pressed_ = ip;
    } else {
        // Two empty paths compare equal, so without the first check a click in a gap would count
        // as a tap.
        if (ip && ip == pressed_)
            tapItem(*ip);
        pressed_.reset();
    }
    // Left clicks are consumed even between items, so neither the scroll view nor the widget
    // handles them.
    event->accept();
    return true;
}

bool CollectionView::handleEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // The pass gets the layout as a callback and decides whether showing the view calls for
        // one.
        pass_->shown([this] { layoutVisible(); });
        break;
    case QEvent::FocusIn:
        focusInEvent(static_cast<QFocusEvent*>(event));
        // Focus events are noted here but not consumed, so the widget still handles them itself;
        // they skip the scroll view's handler.
        return false;
    case QEvent::FocusOut:
        hasFocus_ = false;
        updateFocusRing();
        return false;
    case QEvent::KeyPress:
        if (keyPressEvent(static_cast<QKeyEvent*>(event)))
            return true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        if (mouseButtonEvent(static_cast<QMouseEvent*>(event)))
            return true;
        break;
    default:
        break;
    }
    return ScrollView::handleEvent(event);
}

} // namespace kit
