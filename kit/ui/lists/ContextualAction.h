#pragma once

#include "kit/ui/Color.h"
#include "kit/ui/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {

class View;

// One button of a row's swipe actions. Its handler gets the action, the view that showed it and a
// completion to call with whether the action succeeded; a destructive action that succeeds has its
// row deleted by the table.
class ContextualAction : public std::enable_shared_from_this<ContextualAction> {
public:
    enum class Style { Normal, Destructive };
    using Completion = std::function<void(bool actionPerformed)>;
    using Handler = std::function<void(ContextualAction& action, View* sourceView, Completion completion)>;

    ContextualAction(Style style, std::string title, Handler handler)
        : style_(style), title_(std::move(title)), handler_(std::move(handler)) {}
    static std::shared_ptr<ContextualAction> make(Style style, std::string title, Handler handler) {
        return std::make_shared<ContextualAction>(style, std::move(title), std::move(handler));
    }

    Style style() const { return style_; }
    const std::string& title() const { return title_; }
    std::shared_ptr<Image> image() const { return image_; }
    void setImage(std::shared_ptr<Image> image) { image_ = std::move(image); }
    // Red for destructive actions, grey otherwise, unless set.
    Color backgroundColor() const {
        return background_.value_or(style_ == Style::Destructive ? Color::systemRed()
                                                                 : Color::fromWhite(0.56));
    }
    void setBackgroundColor(std::optional<Color> color) { background_ = color; }

private:
    const Handler& handler() const { return handler_; }
    friend class TableView;

    Style style_;
    std::string title_;
    Handler handler_;
    std::shared_ptr<Image> image_;
    std::optional<Color> background_;
};

} // namespace kit
