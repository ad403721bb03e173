/*
 * Fills a Qt tool bar from a list of bar button items. A new list or a new tint throws away the
 * widgets and builds them afresh, since the tint is handed to an item just before its button is
 * made. The items outlast a rebuild; their widgets do not.
 */
#include "kit/ui/Toolbar.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace kit {

Toolbar::Toolbar() : Toolbar(Rect{0, 0, 320, 44}) {}

Toolbar::Toolbar(const Rect& frame) : View(frame), bar_(new QToolBar(widget())) {
    bar_->setMovable(false);
    bar_->setFloatable(false);
    bar_->setIconSize(QSize(24, 24));
    bar_->setGeometry(widget()->rect());
    setBackgroundColor(Color::fromWhite(0.97));
}

void Toolbar::setItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    items_ = std::move(items);
    rebuild();
}

void Toolbar::rebuild() {
    bar_->clear();
    // Widgets made for spaces and buttons belong to the bar; clear() removes the actions only.
    for (QObject* child : bar_->children())
        if (auto* w = qobject_cast<QWidget*>(child); w && w->property("kitToolbarItem").toBool())
            w->deleteLater();
    const Color tint = tintColor();
    for (auto& item : items_) {
        // Null entries stay in items_ but get no widget.
        if (!item)
            continue;
        if (item->isSpace()) {
            auto* space = new QWidget(bar_);
            space->setProperty("kitToolbarItem", true);
            if (item->systemItem() == BarButtonItem::SystemItem::FlexibleSpace)
                space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            else
                space->setFixedWidth(int(item->width()));
            bar_->addWidget(space);
            continue;
        }
        item->setInheritedTintColor(tint);
        QToolButton* button = item->makeToolButton(bar_);
        button->setProperty("kitToolbarItem", true);
        bar_->addWidget(button);
    }
}

void Toolbar::tintColorDidChange() {
    View::tintColorDidChange();
    if (!items_.empty())
        rebuild();
}

void Toolbar::layoutSubviews() {
    View::layoutSubviews();
    // No Qt layout manages the bar inside the view's widget, so its geometry has to be copied by
    // hand.
    bar_->setGeometry(widget()->rect());
}

} // namespace kit
