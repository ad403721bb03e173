#pragma once

#include "kit/foundation/IndexPath.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/lists/CollectionReusableView.h"
#include "kit/ui/lists/CollectionViewCell.h"
#include "kit/ui/lists/CollectionViewDataSource.h"
#include "kit/ui/lists/CollectionViewDelegateFlowLayout.h"
#include "kit/ui/lists/CollectionViewFlowLayout.h"
#include "kit/ui/lists/IndexedViews.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QFocusEvent;
class QKeyEvent;
class QMouseEvent;

namespace kit {

class ListLayoutPass;
template <class T> class ReusePool;

// Items laid out by a flow layout, scrolled vertically. As with the table, only the items and
// section headers in sight have views; they are reused by identifier, and a hidden view makes none
// until it is shown.
class CollectionView : public ScrollView {
public:
    static constexpr const char* ElementKindSectionHeader = "SectionHeader";
    using CellFactory = std::function<std::shared_ptr<CollectionViewCell>()>;
    using SupplementaryFactory = std::function<std::shared_ptr<CollectionReusableView>()>;

    explicit CollectionView(const Rect& frame = {0, 0, 320, 480});
    ~CollectionView() override;

    void setDataSource(CollectionViewDataSource* dataSource);
    void setDelegate(CollectionViewDelegateFlowLayout* delegate);
    CollectionViewFlowLayout& collectionViewLayout() { return layout_; }

    void registerCellFactory(const std::string& identifier, CellFactory factory);
    void registerSupplementaryViewFactory(const std::string& kind, const std::string& identifier,
                                          SupplementaryFactory factory);
    // A pooled view, else a new one from the factory (a plain one when none is registered).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier,
                                                            const IndexPath& indexPath);
    std::shared_ptr<CollectionReusableView> dequeueReusableSupplementaryView(const std::string& kind,
                                                                             const std::string& identifier,
                                                                             const IndexPath& indexPath);

    void reloadData();
    int numberOfItems(int section) const;

    // The cell of an item in sight, else null.
    std::shared_ptr<CollectionViewCell> cellForItem(const IndexPath& indexPath) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::optional<IndexPath> indexPathForItem(Point point);
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    Rect frameForItem(const IndexPath& indexPath);
    std::size_t materializedViewCount() const;

    // What a click on an item does.
    void tapItem(const IndexPath& indexPath);

    // The keyboard: while the view has the focus, the arrows move a focus ring through the
    // items' keyboard parts (CollectionViewCell::keyboardParts): Up and Down part by part and on
    // to the next or previous item, Left and Right to the same part of the neighbouring item;
    // Enter or Space presses the part's control. The ring shows once the keyboard is in play (focus
    // by Tab, or a key pressed here). The part with the focus, and its ring's frame in content
    // coordinates (nothing while no ring shows).
    std::optional<std::pair<IndexPath, int>> keyboardFocusedPart() const { return keyPart_; }
    std::optional<Rect> keyboardFocusFrame() const;

protected:
    void layoutSubviews() override;
    void contentOffsetDidChange() override;
    bool handleEvent(QEvent* event) override;

private:
    int numberOfSections() const { return int(sections_.size()); }

    struct Section {
        Rect header;
        std::vector<Rect> items;
    };
    void reloadNow();
    void computeLayout();
    void layoutVisible();
    void placeInSight();
    std::string supplementaryKey(const std::string& kind, const std::string& identifier) const {
        return kind + "/" + identifier;
    }
    std::vector<CollectionViewCell::KeyboardPart> partsOf(const IndexPath& indexPath);
    void moveKeyPart(int step, bool acrossItems);
    bool pressKeyPart();
    void updateFocusRing();
    std::optional<Rect> partFrame(const std::pair<IndexPath, int>& part) const;
    std::optional<IndexPath> neighbour(const IndexPath& indexPath, int step) const;
    void scrollToVisible(const Rect& rect);
    void focusInEvent(QFocusEvent* event);
    bool keyPressEvent(QKeyEvent* event);
    bool mouseButtonEvent(QMouseEvent* event);

    // First, so that it outlives the views below while they go.
    std::unique_ptr<ListLayoutPass> pass_;
    CollectionViewDataSource* dataSource_ = nullptr;
    CollectionViewDelegateFlowLayout* delegate_ = nullptr;
    CollectionViewFlowLayout layout_;
    std::unique_ptr<ReusePool<CollectionViewCell>> cellPool_;
    std::unique_ptr<ReusePool<CollectionReusableView>> supplementaryPool_;
    std::vector<Section> sections_;
    IndexedViews<CollectionViewCell> visible_;
    std::map<int, std::shared_ptr<CollectionReusableView>> headers_;
    bool layoutDirty_ = true;
    std::optional<IndexPath> pressed_;
    std::optional<std::pair<IndexPath, int>> keyPart_;
    std::shared_ptr<View> focusRing_;
    bool hasFocus_ = false; // the keyboard's focus, shown by the ring
};

} // namespace kit
