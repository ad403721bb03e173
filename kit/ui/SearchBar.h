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
class QHBoxLayout;

namespace kit {

// A search field with a cancel button (while editing) and optional scope buttons.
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

    SearchBarDelegate* delegate() const { return delegate_; }
    void setDelegate(SearchBarDelegate* delegate) { delegate_ = delegate; }

    const std::vector<std::string>& scopeButtonTitles() const { return scopes_; }
    void setScopeButtonTitles(std::vector<std::string> titles);
    int selectedScopeButtonIndex() const { return selectedScope_; }
    void setSelectedScopeButtonIndex(int index);

    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return firstResponder_; }

    // What the user's typing, the cancel button and the scope buttons do (tests drive these). In the
    // field, Escape does what the cancel button does.
    void userDidType(const std::string& text);
    void pressCancel();
    void pressSearch();
    void pressScope(int index);

    // The search controller that owns the bar listens here, before the delegate. `arrowKey` gets
    // Down (1) and Up (-1) typed in the field, and answers whether it used them.
    struct Listener {
        std::function<void()> beganEditing;
        std::function<void()> textChanged;
        std::function<void()> cancelled;
        std::function<bool(int step)> arrowKey;
    };
    void setListener(Listener listener) { listener_ = std::move(listener); }

    QLineEdit* lineEdit() const { return field_; }
    Size sizeThatFits(Size size) const override { return {size.width, height}; }

protected:
    void tintColorDidChange() override;
    void layoutSubviews() override;

private:
    void restyle();
    void beginEditing();

    QLineEdit* field_;
    QToolButton* cancel_;
    QWidget* scopeRow_;
    QHBoxLayout* scopeLayout_;
    SearchBarDelegate* delegate_ = nullptr;
    Listener listener_;
    std::vector<std::string> scopes_;
    int selectedScope_ = 0;
    bool firstResponder_ = false;
    bool programmatic_ = false;
    std::optional<Color> appliedBackground_;
};

} // namespace kit
