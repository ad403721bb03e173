#pragma once

#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <memory>

namespace kit {

// A section's header or footer title in a table view.
class TableHeaderFooterView : public View {
public:
    TableHeaderFooterView();
    Label& label() { return *label_; }

protected:
    void layoutSubviews() override;

private:
    std::shared_ptr<Label> label_;
};

} // namespace kit
