#pragma once

#include "kit/controllers/TableViewController.h"

// The base of the home screen's three lists. It adds no behaviour of its own.
class InterstitialTableViewController : public kit::TableViewController {
public:
    // Kept by the favourites and the verb list (true between their appearance and their
    // disappearance); nothing reads it. Not the kit's isVisible(), which says whether the
    // screen is on screen.
    bool isVisible = false;
};
