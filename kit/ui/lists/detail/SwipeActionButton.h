#pragma once

#include <QAbstractButton>

#include <memory>

namespace kit {

class ContextualAction;

// One button of a row's revealed swipe actions: its colour, a white icon above a white title.
class SwipeActionButton : public QAbstractButton {
public:
    static constexpr double minimumWidth = 74;
    // The width a button with this title asks for, in the table's font.
    static double naturalWidth(const QString& title, QFont font);

    SwipeActionButton(std::shared_ptr<ContextualAction> action, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::shared_ptr<ContextualAction> action_;
};

} // namespace kit
