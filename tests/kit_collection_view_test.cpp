/*
 * Checks layout, cell reuse, point lookup and selection of a collection view, with one small class
 * acting as both data source and delegate. The tests attach it, call reloadData, then compare
 * frames and titles with values worked out from the sizes it returns. Counters in the registered
 * factories tell new cells from reused ones. In each test the class is declared before the view,
 * so it outlives the pointers that attach hands over.
 */
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/lists/CollectionView.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

// Cards of 300 x 300 with insets and line spacing of 20 from the delegate, and a header.
class Cards : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    int count = 8;
    int cellsMade = 0;
    int headersMade = 0;
    std::vector<IndexPath> selected;

    void attach(CollectionView& view) {
        view.registerCellFactory("Conjugations", [this] {
            ++cellsMade;
            auto cell = std::make_shared<CollectionViewCell>();
            auto label = std::make_shared<Label>(Rect{0, 0, 300, 20});
            // cellForItem and titleOf find the label by this tag and cast it to Label unchecked,
            // so no other view in the cell may carry tag 1.
            label->setTag(1);
            cell->contentView()->addSubview(label);
            return cell;
        });
        view.registerSupplementaryViewFactory(CollectionView::ElementKindSectionHeader, "Header", [this] {
            ++headersMade;
            return std::make_shared<CollectionReusableView>();
        });
        view.collectionViewLayout().headerReferenceSize = {0, 50};
        view.collectionViewLayout().minimumInteritemSpacing = 10;
        view.setDataSource(this);
        view.setDelegate(this);
    }

    int numberOfItems(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& view, const IndexPath& ip) override {
        auto cell = view.dequeueReusableCell("Conjugations", ip);
        // A dequeued cell may still hold the title of an earlier item, so the text is set on every
        // call, not in the factory.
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
    // The insets leave 700 - 40 = 660. Two cards and the minimum gap take 610, three would need
    // 920, so the spare 60 becomes the gap: 20 + 300 + 60 = 380.
    EXPECT_EQ(view.frameForItem({0, 1}), (Rect{380, 70, 300, 300}));
    EXPECT_EQ(view.frameForItem({0, 2}), (Rect{20, 390, 300, 300}));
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
    // Item 21 starts at (380, 3270), which puts the button's corner at (480, 3470).
    EXPECT_EQ(view.indexPathForItem(button->convertPointTo({0, 0}, &view)), (IndexPath{0, 21}));
    EXPECT_EQ(view.indexPathForItem({350, 100}), std::nullopt); // between the two columns
    EXPECT_EQ(view.indexPathForCell(cell.get()), (IndexPath{0, 21}));

    cards.count = 2;
    view.reloadData();
    EXPECT_EQ(view.numberOfItems(0), 2);
    // Two items need a height of only 390, less than the view's 700, so the old offset of 3200 has
    // to fall back to 0.
    EXPECT_EQ(view.contentOffset().y, 0);
    EXPECT_EQ(titleOf(view, {0, 1}), "tense 1");
    view.tapItem({0, 1});
    EXPECT_EQ(cards.selected, (std::vector<IndexPath>{{0, 1}}));
}
