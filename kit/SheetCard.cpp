/*
 * Builds a rounded, clipped card view for a controller, with a vertical layout for its content.
 */
#include "kit/SheetCard.h"

#include <QVBoxLayout>
#include <QWidget>

namespace kit {

SheetCard SheetCard::make(ViewController* owner, int margin) {
    SheetCard card;
    card.view = std::make_shared<ViewControllerView>(owner);
    card.view->setBackgroundColor(Color::fromWhite(0.97));
    card.view->layer().setCornerRadius(13);
    card.view->setClipsToBounds(true);
    // The widget given as parent owns the layout, so the card's pointer must not be deleted.
    card.layout = new QVBoxLayout(card.view->widget());
    card.layout->setContentsMargins(margin, margin, margin, margin);
    return card;
}

} // namespace kit
