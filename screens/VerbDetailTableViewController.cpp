#include "screens/VerbDetailTableViewController.h"

#include "kit/foundation/LocalizedString.h"
#include "kit/ui/Label.h"

void VerbDetailTableViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    selectVerbLabel->setText(kit::localizedString("select"));
    selectVerbLabel->setBackgroundColor(kit::Color(0.99, 0.99, 0.99, 1));
    selectVerbLabel->layer().setCornerRadius(5);
    selectVerbLabel->layer().setBorderColor(kit::Color(0.8, 0.8, 0.8, 1));
    selectVerbLabel->layer().setBorderWidth(1);
    selectVerbLabel->setClipsToBounds(true);
    if (selectedVerb)
        setTitle(selectedVerb->french);
}

void VerbDetailTableViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    selectVerbLabel->setHidden(selectedVerb != nullptr);
}
