#pragma once

#include "kit/foundation/TraitCollection.h"
#include "kit/ui/SearchBarDelegate.h"
#include "kit/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QToolButton;

namespace kit {

// A search field with a cancel button (while editing).
class SearchBar : public View {
public:
    static constexpr double height = 44;

    // How the text field inside search bars looks, per light or dark style.
    struct TextFieldAppearance {
        std::optional<Color> backgroundColor;
    };
    static TextFieldAppearance& textFieldAppearance(TraitCollection::UserInterfaceStyle style);

    SearchBar();

    std::string text() const;
    // Programmatic changes do not call the delegate.
    void setText(const std::string& text);
    std::string placeholder() const;
    void setPlaceholder(const std::string& placeholder);

    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder_; }

    // What the user's typing and the cancel button do (tests drive these). In the field, Escape
    // does what the cancel button does.
    void userDidType(const std::string& text);
    void pressCancel();

    // The search controller that owns the bar listens here, before the delegate. `arrowKey` gets
    // Down (1) and Up (-1) typed in the field, and answers whether it used them.
    struct Listener {
        std::function<void()> beganEditing;
        std::function<void()> textChanged;
        std::function<void()> cancelled;
        std::function<bool(int step)> arrowKey;
    };

    QLineEdit* lineEdit() const { return field_; }
    Size sizeThatFits(Size size) const override { return {size.width, height}; }

protected:
    void tintColorDidChange() override;
    void layoutSubviews() override;

private:
    void pressSearch();
    void setListener(Listener listener) { listener_ = std::move(listener); }
    friend class SearchController;

    void restyle();
    void beginEditing();

    QLineEdit* field_;
    QToolButton* cancel_;
    SearchBarDelegate* delegate_ = nullptr;
    Listener listener_;
    bool firstResponder_ = false;
    bool programmatic_ = false;
    std::optional<Color> appliedBackground_;
};

} // namespace kit
