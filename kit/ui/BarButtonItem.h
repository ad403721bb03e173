#pragma once

#include "kit/ui/ChangeNotifier.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QToolButton;
class QWidget;

namespace kit {

// A button of a navigation bar or toolbar. It holds only data; bars show it through its QAction,
// which follows every change of title, image, enabled state and tint.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    enum class SystemItem { None, Done, Cancel, FlexibleSpace, FixedSpace };
    enum class Style { Plain, Done };
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem();
    BarButtonItem(std::shared_ptr<Image> image, Action action = {});
    BarButtonItem(const std::string& title, Action action = {});
    explicit BarButtonItem(SystemItem item, Action action = {});
    BarButtonItem(const BarButtonItem&) = delete;
    BarButtonItem& operator=(const BarButtonItem&) = delete;
    ~BarButtonItem();

    SystemItem systemItem() const { return systemItem_; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // A key sequence in the desktop's text form ("F10", "Ctrl+M") that triggers the item while a
    // bar shows it in the active window; empty for none.
    const std::string& keyboardShortcut() const { return shortcut_; }
    void setKeyboardShortcut(const std::string& sequence);

    void setAction(Action action) { action_ = std::move(action); }
    // What a tap does: runs the action (when enabled).
    void trigger();

    // The Qt action that shows the item; made on first use and owned by the item.
    QAction* qAction();

private:
    bool isSpace() const {
        return systemItem_ == SystemItem::FlexibleSpace || systemItem_ == SystemItem::FixedSpace;
    }
    // The tint of the bar that shows the item.
    void setInheritedTintColor(const Color& color);
    // Width of a fixed space, in points.
    double width() const { return width_; }
    // A tool button for the item, owned by the parent.
    QToolButton* makeToolButton(QWidget* parent);
    friend class NavigationBar;
    friend class Toolbar;
    void sync();
    std::string displayTitle() const;

    SystemItem systemItem_ = SystemItem::None;
    std::string title_;
    std::shared_ptr<Image> image_;
    bool enabled_ = true;
    Style style_ = Style::Plain;
    Color inheritedTint_ = Color::systemBlue();
    double width_ = 0;
    std::string shortcut_;
    Action action_;
    std::unique_ptr<QAction> qAction_;
    ChangeNotifier changed_{[this] { sync(); }};
};

} // namespace kit
