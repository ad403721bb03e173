#pragma once

#include "kit/ui/lists/CollectionReusableView.h"

namespace kit {
class Label;
}

// The cards' section header ("Header" in the storyboard): the verb line.
class VerbCollectionViewHeader : public kit::CollectionReusableView {
public:
    kit::Label* titleLabel = nullptr;
};
