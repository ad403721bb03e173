#pragma once

#include "kit/foundation/Geometry.h"

namespace kit {

// Items in lines across the width, line after line downwards, with a header above each section.
// The collection view's delegate may answer each value per section or item instead.
class CollectionViewFlowLayout {
public:
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    Size headerReferenceSize;
};

} // namespace kit
