/*
 * Drives a collection view with made-up cards and events and compares frames, reuse counts,
 * selection and keyboard focus. Cards is data source and flow delegate in one and counts the cells
 * and headers its factories make; LineCards builds on it with cards whose lines take part in
 * keyboard movement. The view asks for cells through cellForItem, which dequeues them, so the
 * counters tell cells made anew from cells reused. Events are sent straight to the view's widget
 * and are handled before the send returns. Where the number of items changes, the tests set the
 * count first and then call reloadData.
 */
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/lists/CollectionView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <map>

using namespace kit;

namespace {

// Cards of 300 x 300 with insets and line spacing of 20 from the delegate, and a header.
class Cards : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    int count = 8;
    int cellsMade = 0;
    int headersMade = 0;
    std::vector<IndexPath> selected;

    // The names registered here are the ones the dequeue calls below use. The factories capture
    // this, so the object must outlive the view; the tests declare it first, which destroys it
    // last.
    void attach(CollectionView& view) {
        view.registerCellFactory("Conjugations", [this] {
            ++cellsMade;
            auto cell = std::make_shared<CollectionViewCell>();
            auto label = std::make_shared<Label>(Rect{0, 0, 300, 20});
            // The tag is how cellForItem and titleOf find the label again in a reused cell; both
            // cast what they find to Label without a check.
            label->setTag(1);
            cell->contentView()->addSubview(label);
            return cell;
        });
        view.registerSupplementaryViewFactory(CollectionView::ElementKindSectionHeader, "Header", [this] {
            ++headersMade;
            return std::make_shared<CollectionReusableView>();
        });
        // Header size and the spacing between columns are set on the layout itself, while item
        // size, insets and line spacing come from the delegate methods below.
        view.collectionViewLayout().headerReferenceSize = {0, 50};
        view.collectionViewLayout().minimumInteritemSpacing = 10;
        view.setDataSource(this);
        view.setDelegate(this);
    }

    int numberOfItems(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
        auto cell = view.dequeueReusableCell("Conjugations", ip);
        // Set on each call, because a dequeued cell may still show the text of the item it had
        // before.
        static_cast<Label*>(cell->viewWithTag(1))->setText("tense " + std::to_string(ip.item()));
        return cell;
    }
    std::shared_ptr<CollectionReusableView>
    viewForSupplementaryElement(CollectionView& view, const std::string&, const IndexPath& ip) override {
        return view.dequeueReusableSupplementaryView(CollectionView::ElementKindSectionHeader, "Header", ip);
    }
    std::optional<Size> sizeForItem(CollectionView&, CollectionViewFlowLayout&, const IndexPath&) override {
        return Size{300, 300};
    }
    std::optional<EdgeInsets> insetForSection(CollectionView&, CollectionViewFlowLayout&, int) override {
        return EdgeInsets{20, 20, 20, 20};
    }
    std::optional<double> minimumLineSpacingForSection(CollectionView&, CollectionViewFlowLayout&,
                                                       int) override {
        return 20;
    }
    void didSelectItem(CollectionView&, const IndexPath& ip) override { selected.push_back(ip); }
};

std::string titleOf(CollectionView& view, const IndexPath& ip) {
    auto cell = view.cellForItem(ip);
    return cell ? static_cast<Label*>(cell->viewWithTag(1))->text() : "<none>";
}

} // namespace

TEST(CollectionViewTest, FlowLayoutPlacesCardsFromTheDelegateValues) {
    Cards cards;
    CollectionView view({0, 0, 700, 700});
    cards.attach(view);
    view.reloadData();
    // Two cards a line, spread over the width between the insets; lines 20 apart below the header.
    EXPECT_EQ(view.frameForItem({0, 0}), (Rect{20, 70, 300, 300}));
    EXPECT_EQ(view.frameForItem({0, 1}), (Rect{380, 70, 300, 300}));
    EXPECT_EQ(view.frameForItem({0, 2}), (Rect{20, 390, 300, 300}));
    // Eight cards make four lines with three spaces between them, 1350 in all.
    EXPECT_EQ(view.contentSize().height, 50 + 20 + 4 * 300 + 3 * 20 + 20);
}

TEST(CollectionViewTest, OnlyItemsInSightHaveCellsAndCellsAreReused) {
    Cards cards;
    cards.count = 40;
    CollectionView view({0, 0, 700, 700});
    cards.attach(view);
    view.reloadData();
    EXPECT_EQ(titleOf(view, {0, 3}), "tense 3");
    EXPECT_EQ(view.cellForItem({0, 10}), nullptr);
    EXPECT_EQ(cards.headersMade, 1);
    // Lines start at 70 + 320 * n, so at the top two lines are in sight and the third, at 710, is
    // not: four cards.
    const int made = cards.cellsMade;

    view.setContentOffset({0, 320 * 10});
    EXPECT_EQ(view.cellForItem({0, 0}), nullptr);
    EXPECT_EQ(titleOf(view, {0, 20}), "tense 20");
    EXPECT_LE(cards.cellsMade, made + 2);
    EXPECT_LE(view.materializedViewCount(), std::size_t(made + 3));

    // Index path of a point (content coordinates) and of a button inside a card.
    auto cell = view.cellForItem({0, 21});
    ASSERT_TRUE(cell);
    auto button = Button::make();
    button->setFrame({100, 200, 30, 30});
    cell->contentView()->addSubview(button);
    EXPECT_EQ(view.indexPathForItem(button->convertPointTo({0, 0}, &view)), (IndexPath{0, 21}));
    EXPECT_EQ(view.indexPathForItem({350, 100}), std::nullopt); // between the two columns
    EXPECT_EQ(view.indexPathForCell(cell.get()), (IndexPath{0, 21}));

    // Two cards need a height of 390, less than the view has, so the offset of 3200 cannot stand
    // and the reload must bring it back to 0.
    cards.count = 2;
    view.reloadData();
    EXPECT_EQ(view.numberOfItems(0), 2);
    EXPECT_EQ(view.contentOffset().y, 0);
    EXPECT_EQ(titleOf(view, {0, 1}), "tense 1");
    view.tapItem({0, 1});
    EXPECT_EQ(cards.selected, (std::vector<IndexPath>{{0, 1}}));
}

namespace {

// A card whose lines are parts for the keyboard: each a row view holding a play button.
class LineCard : public CollectionViewCell {
public:
    std::vector<std::shared_ptr<View>> lines;
    std::vector<std::shared_ptr<Button>> buttons;
    // How many of the three lines are offered to the keyboard; the line views themselves stay in
    // the card.
    int shown = 3;

    LineCard() : CollectionViewCell(Rect{0, 0, 300, 300}) {
        for (int i = 0; i < 3; ++i) {
            auto line = std::make_shared<View>(Rect{10, 40.0 + 50 * i, 280, 40});
            auto button = Button::make();
            button->setFrame({0, 5, 30, 30});
            line->addSubview(button);
            contentView()->addSubview(line);
            lines.push_back(line);
            buttons.push_back(button);
        }
    }
    // The rects are the line frames within the content view. The controls are passed as plain
    // pointers, kept alive by the buttons vector.
    std::vector<KeyboardPart> keyboardParts() override {
        std::vector<KeyboardPart> parts;
        for (int i = 0; i < shown; ++i)
            parts.push_back({lines[std::size_t(i)]->frame(), buttons[std::size_t(i)].get()});
        return parts;
    }
};

class LineCards : public Cards {
public:
    // Item and line of each press, so "0.1" is the second line of the first card.
    std::vector<std::string> pressed;
    std::map<int, int> linesOfItem; // items with fewer than three lines

    void attachLines(CollectionView& view) {
        attach(view);
        view.registerCellFactory("Lines", [] { return std::make_shared<LineCard>(); });
    }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
        auto cell = std::static_pointer_cast<LineCard>(view.dequeueReusableCell("Lines", ip));
        // Looks with count first, since reading a missing key through the brackets would insert a
        // zero, and zero here means a card without lines, not the usual three.
        cell->shown = linesOfItem.count(ip.item()) ? linesOfItem[ip.item()] : 3;
        for (int i = 0; i < 3; ++i) {
            // A reused card still carries the actions of its former item; without this, one press
            // would be logged for both.
            cell->buttons[std::size_t(i)]->removeAllActions();
            cell->buttons[std::size_t(i)]->addAction(Control::TouchUpInside, [this, ip, i](Control*) {
                pressed.push_back(std::to_string(ip.item()) + "." + std::to_string(i));
            });
        }
        return cell;
    }
};

// Sends one event straight to the widget, wherever the real focus is. The key counts only for a
// key press and the reason only for the focus events.
void send(QWidget* w, QEvent::Type type, int key = 0, Qt::FocusReason reason = Qt::TabFocusReason) {
    if (type == QEvent::KeyPress) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    } else {
        QFocusEvent event(type, reason);
        QApplication::sendEvent(w, &event);
    }
}

} // namespace

TEST(CollectionViewTest, TheKeyboardWalksThePartsOfTheCardsAndPressesTheirControls) {
    LineCards cards;
    cards.count = 12;
    cards.linesOfItem = {{1, 1}, {2, 0}};
    CollectionView view({0, 0, 700, 700});
    cards.attachLines(view);
    view.reloadData();
    QWidget* w = view.widget();
    EXPECT_EQ(view.keyboardFocusFrame(), std::nullopt);
    auto card0 = std::static_pointer_cast<LineCard>(view.cellForItem({0, 0}));
    EXPECT_EQ(card0->buttons[0]->widget()->focusPolicy(), Qt::NoFocus) << "Tab passes over the buttons";

    // Focus lands on the first part in sight, ringed around that part in content coordinates.
    send(w, QEvent::FocusIn);
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 0}, 0}));
    const Rect card = view.frameForItem({0, 0});
    EXPECT_EQ(view.keyboardFocusFrame(), (Rect{card.x() + 10, card.y() + 40, 280, 40}));

    // From 0.0, Down and Space press 0.1. Two more Downs pass 0.2 and reach 1.0, the next steps
    // over card 2 to 3.0, and Up comes back to 1.0.
    send(w, QEvent::KeyPress, Qt::Key_Down);
    send(w, QEvent::KeyPress, Qt::Key_Space);
    send(w, QEvent::KeyPress, Qt::Key_Down);
    send(w, QEvent::KeyPress, Qt::Key_Down); // past the last line: on to the next card
    send(w, QEvent::KeyPress, Qt::Key_Return);
    send(w, QEvent::KeyPress, Qt::Key_Down); // the card without lines is passed over
    send(w, QEvent::KeyPress, Qt::Key_Enter);
    send(w, QEvent::KeyPress, Qt::Key_Up); // back to the one-line card's last line
    send(w, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(cards.pressed, (std::vector<std::string>{"0.1", "1.0", "3.0", "1.0"}));

    // Left and Right keep the line where the neighbour has it.
    send(w, QEvent::KeyPress, Qt::Key_Left);
    send(w, QEvent::KeyPress, Qt::Key_Down);
    send(w, QEvent::KeyPress, Qt::Key_Down);
    send(w, QEvent::KeyPress, Qt::Key_Right); // card 1 has one line only
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 1}, 0}));
    send(w, QEvent::KeyPress, Qt::Key_Right); // card 2 has none
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 3}, 0}));

    // Moving to a card out of sight scrolls it in.
    for (int i = 0; i < 8; ++i)
        send(w, QEvent::KeyPress, Qt::Key_Right);
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 11}, 0}));
    ASSERT_TRUE(view.keyboardFocusFrame());
    EXPECT_GE(view.keyboardFocusFrame()->y(), view.contentOffset().y);
    EXPECT_LE(view.keyboardFocusFrame()->maxY(), view.contentOffset().y + 700);
    send(w, QEvent::KeyPress, Qt::Key_Right); // the end: it stays
    send(w, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(cards.pressed.back(), "11.0");

    // No focus, no ring; a click gives the focus without one, until a key is pressed.
    send(w, QEvent::FocusOut);
    EXPECT_EQ(view.keyboardFocusFrame(), std::nullopt);
    send(w, QEvent::FocusIn, 0, Qt::MouseFocusReason);
    EXPECT_EQ(view.keyboardFocusFrame(), std::nullopt);
    send(w, QEvent::KeyPress, Qt::Key_Up);
    EXPECT_NE(view.keyboardFocusFrame(), std::nullopt);
    send(w, QEvent::FocusOut);

    // A reload that drops the item starts again from the first in sight.
    cards.count = 4;
    view.reloadData();
    send(w, QEvent::FocusIn);
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 0}, 0}));
}

TEST(CollectionViewTest, AHiddenCollectionViewCountsItsItemsButMakesCardsOnlyOnceShown) {
    Cards cards;
    QWidget window;
    window.resize(700, 700);
    CollectionView view({0, 0, 700, 700});
    // The window is shown, so the view's own hidden flag is what keeps it out of sight.
    view.widget()->setParent(&window);
    view.setHidden(true);
    window.show();
    cards.attach(view);
    view.reloadData();
    EXPECT_EQ(view.numberOfItems(0), 8);
    EXPECT_EQ(cards.cellsMade, 0);
    // No reload follows: showing the view has to bring the cards by itself.
    view.setHidden(false);
    EXPECT_EQ(titleOf(view, {0, 0}), "tense 0");
    // A QWidget deletes its children when it is destroyed, so the window gives the view's widget
    // back before either goes out of scope.
    view.widget()->setParent(nullptr);
}

TEST(CollectionViewTest, AClickTapsTheItemItBeganAndEndedOnAndKeysWithModifiersPassBy) {
    LineCards cards;
    CollectionView view({0, 0, 700, 700});
    cards.attachLines(view);
    view.reloadData();
    QWidget* w = view.widget();
    auto mouse = [&](QEvent::Type type, const IndexPath& ip, Qt::MouseButton button = Qt::LeftButton) {
        // Item frames are in content coordinates; they serve as widget positions here because the
        // view is not scrolled.
        const Rect item = view.frameForItem(ip);
        const QPointF at(item.midX(), item.midY());
        // Qt reports the buttons still held after the event, so the release of a single button
        // carries none.
        QMouseEvent event(type, at, w->mapToGlobal(at), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    // Of the three pairs only this one begins and ends on the same card with the left button,
    // hence one selection.
    mouse(QEvent::MouseButtonPress, {0, 1});
    mouse(QEvent::MouseButtonRelease, {0, 1});
    mouse(QEvent::MouseButtonPress, {0, 0}); // let go over another card
    mouse(QEvent::MouseButtonRelease, {0, 1});
    mouse(QEvent::MouseButtonPress, {0, 0}, Qt::RightButton);
    mouse(QEvent::MouseButtonRelease, {0, 0}, Qt::RightButton);
    EXPECT_EQ(cards.selected, (std::vector<IndexPath>{{0, 1}}));

    // Keys held with Ctrl, Alt or Meta are the window's shortcuts, not moves between the lines.
    send(w, QEvent::FocusIn);
    for (auto modifier : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, modifier);
        QApplication::sendEvent(w, &down);
    }
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 0}, 0}));
    // The same key without a modifier moves on, which shows that the focus was live during the
    // three presses before.
    send(w, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_EQ(view.keyboardFocusedPart(), (std::pair<IndexPath, int>{{0, 0}, 1}));
}
