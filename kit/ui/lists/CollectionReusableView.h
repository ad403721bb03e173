#pragma once

#include "kit/ui/View.h"

#include <string>

namespace kit {

// A view a collection view hands out again by reuse identifier: cells and section headers.
class CollectionReusableView : public View {
public:
    CollectionReusableView() : View(Rect{}) {}
    explicit CollectionReusableView(const Rect& frame) : View(frame) {}

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }
    // Called before the view is handed out again.
    virtual void prepareForReuse() {}

private:
    std::string reuseIdentifier_;
};

} // namespace kit
