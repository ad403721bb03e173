#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kit {

// One button of an alert or action sheet; its handler runs after the alert has gone.
class AlertAction {
public:
    enum class Style { normal, cancel, destructive };
    using Handler = std::function<void(AlertAction&)>;

    AlertAction(std::string title, Style style, Handler handler = {})
        : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}
    static std::shared_ptr<AlertAction> make(std::string title, Style style, Handler handler = {}) {
        return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
    }

    const std::string& title() const { return title_; }
    Style style() const { return style_; }
    // Marks the choice in force among a sheet's actions (a check mark beside its title).
    bool isChecked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }

private:
    void run() {
        if (handler_)
            handler_(*this);
    }
    friend class AlertController;
    std::string title_;
    Style style_;
    Handler handler_;
    bool checked_ = false;
};

} // namespace kit
