/*
 * Reparents a widget, then hides it explicitly, so showing the container later leaves it hidden.
 */
#include "kit/ui/lists/detail/ReusePool.h"

#include "kit/ui/View.h"

#include <QWidget>

namespace kit {

void placeHidden(View& view, QWidget* container) {
    view.widget()->setParent(container);
    view.widget()->hide();
}

} // namespace kit
