#pragma once

#include "kit/controllers/ViewController.h"
#include "kit/data/DatabaseQueue.h"
#include "store/Verb.h"

#include <memory>

namespace kit {
class Label;
}

// The conjugation screen: one verb's moods and tenses. For now it shows the "select" hint
// until a verb is chosen.
class VerbDetailTableViewController : public kit::ViewController {
public:
    kit::Label* selectVerbLabel = nullptr;
    std::shared_ptr<kit::DatabaseQueue> queue;
    std::shared_ptr<Verb> selectedVerb;
    // Shown as a peek preview of a list row.
    bool isPeeking = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};
