/*
 * Shows tab items as a row of tool buttons, with items_ and buttons_ matched by index. setItems
 * stores the items, rebuild makes their buttons, and restyle fills in text, icon and colour. Later
 * changes of title, image, tint or selection need restyle alone, so the buttons stay.
 */
#include "kit/ui/TabBar.h"

#include "kit/ui/Image.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QToolButton>
#include <QWidget>

namespace kit {

TabBar::Appearance& TabBar::appearance() {
    static Appearance proxy;
    return proxy;
}

TabBar::TabBar() {
    if (appearance().tintColor)
        setTintColor(appearance().tintColor);
    widget()->setObjectName(QStringLiteral("TabBar"));
    layout_ = new QHBoxLayout(widget());
    layout_->setContentsMargins(0, 2, 0, 2);
    layout_->setSpacing(0);
    setBackgroundColor(Color::fromWhite(0.97));
}

TabBar::~TabBar() {
    // Items are shared and may outlive the bar, and their handlers capture this.
    for (auto& item : items_)
        item->setChangeHandler({});
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool /*animated*/) {
    // Old handlers go before new ones are set, so an item in both lists ends up with a working
    // one.
    for (auto& item : items_)
        item->setChangeHandler({});
    items_ = std::move(items);
    for (auto& item : items_)
        item->setChangeHandler([this] { restyle(); });
    rebuild();
}

void TabBar::setSelectedItem(TabBarItem* item) {
    selected_ = item;
    restyle();
}

void TabBar::tap(TabBarItem& item) {
    setSelectedItem(&item);
    if (delegate_)
        delegate_->didSelectItem(*this, item);
}

void TabBar::tintColorDidChange() {
    restyle();
}

void TabBar::rebuild() {
    for (auto* button : buttons_) {
        layout_->removeWidget(button);
        // A click can lead through the delegate back to setItems, so the button that is still
        // emitting must not be deleted at once.
        button->deleteLater();
    }
    buttons_.clear();
    for (auto& item : items_) {
        auto* button = new QToolButton(widget());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setIconSize(QSize(25, 25));
        // A weak reference keeps a button that awaits deletion from holding its item alive.
        std::weak_ptr<TabBarItem> weak = item;
        QObject::connect(button, &QToolButton::clicked, [this, weak] {
            if (auto chosen = weak.lock())
                tap(*chosen);
        });
        layout_->addWidget(button);
        buttons_.push_back(button);
    }
    restyle();
}

void TabBar::restyle() {
    Color tint = tintColor();
    Color idle = Color::gray();
    for (std::size_t i = 0; i < items_.size() && i < buttons_.size(); ++i) {
        auto& item = *items_[i];
        bool selected = &item == selected_;
        auto* button = buttons_[i];
        // A click toggles the button by itself; setting the state from selected_ checks the
        // current tab again when it is clicked twice.
        button->setChecked(selected);
        button->setText(QString::fromStdString(item.title()));
        auto image = selected ? item.selectedImage() : item.image();
        button->setIcon(image ? image->toIcon(selected ? tint : idle) : QIcon());
        QColor c = (selected ? tint : idle).toQColor();
        button->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                .arg(c.name(QColor::HexArgb)));
        button->setAccessibleName(QString::fromStdString(item.title()));
    }
}

} // namespace kit
