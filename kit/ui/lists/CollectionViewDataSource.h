#pragma once

#include "kit/foundation/IndexPath.h"

#include <memory>
#include <string>

namespace kit {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

// What a collection view asks about its content.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSections(CollectionView&) { return 1; }
    virtual int numberOfItems(CollectionView& collectionView, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItem(CollectionView& collectionView,
                                                            const IndexPath& indexPath) = 0;
    // Section headers (kind CollectionView::ElementKindSectionHeader); null shows none.
    virtual std::shared_ptr<CollectionReusableView>
    viewForSupplementaryElement(CollectionView&, const std::string&, const IndexPath&) {
        return nullptr;
    }
};

} // namespace kit
