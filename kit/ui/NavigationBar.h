#pragma once

#include "kit/ui/NavigationBarAppearance.h"
#include "kit/ui/View.h"

#include <functional>
#include <optional>
#include <string>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kit {

class NavigationItem;
class SearchBar;

// The bar at the top of a navigation controller: back button, left items, title, right items,
// and the top screen's search bar below them.
class NavigationBar : public View {
public:
    // Values every new bar starts from (the app sets them once at launch).
    struct Appearance {
        std::optional<Color> tintColor;
        std::optional<NavigationBarAppearance> standardAppearance;
        // Kept for the app's launch code; bars here have no scroll-edge look of their own and
        // draw the standard appearance throughout.
        std::optional<NavigationBarAppearance> scrollEdgeAppearance;
    };
    static Appearance& appearance();

    static constexpr double barHeight = 44;
    static constexpr double largeTitleHeight = 52;

    NavigationBar();

    void setPrefersLargeTitles(bool prefers);
    const NavigationBarAppearance& standardAppearance() const { return standard_; }

    // The height the bar needs for what it shows.
    double preferredHeight() const;

    // Presses the back button (keyboard shortcut and tests).
    void pressBack();

protected:
    void tintColorDidChange() override;
    void layoutSubviews() override;

private:
    bool isBackButtonShown() const;
    // Shows `item`; `backTitle` non-empty shows a back button with that title, and `searchBar` (the
    // search bar of the item's screen, or null) shows below.
    void show(NavigationItem* item, const std::string& backTitle, std::function<void()> back,
              std::shared_ptr<SearchBar> searchBar);
    friend class NavigationController;

    void refresh();
    void applyColours();

    QWidget* barRow_ = nullptr;
    QHBoxLayout* leftLayout_ = nullptr;
    QHBoxLayout* rightLayout_ = nullptr;
    QToolButton* backButton_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* largeTitleLabel_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    NavigationItem* item_ = nullptr;
    std::string title_;
    std::function<void()> back_;
    std::shared_ptr<SearchBar> searchBar_; // the one to show
    std::shared_ptr<View> searchBarView_;  // the one shown
    bool prefersLargeTitles_ = false;
    bool ready_ = false;
    std::optional<Color> shownTint_; // the tint the items were last shown in
    NavigationBarAppearance standard_;
};

} // namespace kit
