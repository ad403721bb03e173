/*
 * Lets an object react to item selection in a collection view and override its layout values. Each
 * method has a default body, so an implementer overrides just the ones it needs. The layout
 * methods return an optional, which keeps "no answer" apart from a real zero: a spacing of 0 is an
 * answer, nullopt is not.
 */
#pragma once

#include "kit/foundation/Geometry.h"
#include "kit/foundation/IndexPath.h"

#include <optional>

namespace kit {

class CollectionView;
class CollectionViewFlowLayout;

// Selection and per-section or per-item layout values; unset answers take the layout's own.
class CollectionViewDelegateFlowLayout {
public:
    // Virtual, so that deleting an implementer through this interface runs its own destructor.
    virtual ~CollectionViewDelegateFlowLayout() = default;
    virtual void didSelectItem(CollectionView&, const IndexPath&) {}
    virtual std::optional<Size> sizeForItem(CollectionView&, CollectionViewFlowLayout&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<EdgeInsets> insetForSection(CollectionView&, CollectionViewFlowLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumLineSpacingForSection(CollectionView&, CollectionViewFlowLayout&,
                                                               int) {
        return std::nullopt;
    }
    virtual std::optional<double> minimumInteritemSpacingForSection(CollectionView&,
                                                                    CollectionViewFlowLayout&, int) {
        return std::nullopt;
    }
    virtual std::optional<Size> referenceSizeForHeader(CollectionView&, CollectionViewFlowLayout&, int) {
        return std::nullopt;
    }
};

} // namespace kit
