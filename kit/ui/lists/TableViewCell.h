#pragma once

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"

#include <memory>
#include <optional>
#include <string>

class QVariantAnimation;

namespace kit {

class TableView;

// A row of a table view. Content goes into contentView; the standard styles lay out an image,
// a text label and a detail label themselves. An accessory sits at the right edge.
class TableViewCell : public View {
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class AccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
    enum class SelectionStyle { None, Gray, Default };

    explicit TableViewCell(Style style = Style::Default, std::string reuseIdentifier = {});
    ~TableViewCell() override;

    Style style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    View* contentView() const { return contentView_.get(); }
    Label* textLabel() const { return textLabel_.get(); }
    // Null for the default style, which has no detail.
    Label* detailTextLabel() const { return detailTextLabel_.get(); }
    ImageView* imageView() const { return imageView_.get(); }

    AccessoryType accessoryType() const { return accessoryType_; }
    void setAccessoryType(AccessoryType type);
    // A view of the caller's in place of the accessory type; replaces any earlier one.
    std::shared_ptr<View> accessoryView() const { return accessoryView_; }
    void setAccessoryView(std::shared_ptr<View> view);

    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setSelectionStyle(SelectionStyle style) { selectionStyle_ = style; }
    bool isSelected() const { return selected_; }

    // Unset: the table's separator inset.
    std::optional<EdgeInsets> separatorInset() const { return separatorInset_; }
    void setSeparatorInset(const EdgeInsets& insets);

    // Called by the table before a cell is handed out again.
    virtual void prepareForReuse();

    // The height the cell needs at the given width (self-sizing rows).
    Size sizeThatFits(Size size) const override;

    // How far the row's content is slid to the left to show swipe actions.
    double swipeOffset() const { return swipeOffset_; }
    // Whether the ring of the table's keyboard focus is drawn round this row.
    bool showsFocusRing() const { return focusRing_; }

protected:
    void layoutSubviews() override;
    void drawBackground(QPainter& painter) override;
    void draw(QPainter& painter) override;

private:
    void setSelected(bool selected, bool animated = false);
    void setHighlighted(bool highlighted, bool animated = false);
    friend class TableView;

    void setSwipeOffset(double offset);
    void setShowsFocusRing(bool shows);
    double accessoryWidth() const;
    void animateSelectionShade(double to, bool animated);

    Style style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<Label> textLabel_;
    std::shared_ptr<Label> detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    AccessoryType accessoryType_ = AccessoryType::None;
    std::shared_ptr<View> accessoryView_;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    bool selected_ = false;
    bool highlighted_ = false;
    double shade_ = 0; // 0..1, the selection highlight's strength
    QVariantAnimation* shadeAnimation_ = nullptr;
    std::optional<EdgeInsets> separatorInset_;
    double swipeOffset_ = 0;
    bool focusRing_ = false;
    double trailingInset_ = 0; // room the table keeps for its section index
    TableView* table_ = nullptr;
};

} // namespace kit
