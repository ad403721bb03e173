#include "kit/controllers/detail/SheetCard.h"

#include <QVBoxLayout>
#include <QWidget>

namespace kit {

SheetCard SheetCard::make(ViewController* owner, int margin) {
    SheetCard card;
    card.view = std::make_shared<ViewControllerView>(owner);
    card.view->setBackgroundColor(Color::fromWhite(0.97));
    card.view->layer().setCornerRadius(13);
    card.view->setClipsToBounds(true);
    // Popovers lie over content of the same colour: the border sets them apart.
    card.view->layer().setBorderWidth(1);
    card.view->layer().setBorderColor(Color::fromWhite(0.8));
    card.layout = new QVBoxLayout(card.view->widget());
    card.layout->setContentsMargins(margin, margin, margin, margin);
    return card;
}

} // namespace kit
