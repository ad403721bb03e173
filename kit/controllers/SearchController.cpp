#include "kit/controllers/SearchController.h"

#include "kit/controllers/TableViewController.h"
#include "kit/controllers/ViewController.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/View.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kit {

namespace {
// What the results lie on: Escape in them (in their rows, say) cancels the search, as it does in
// the field.
class ResultsOverlay : public View {
public:
    explicit ResultsOverlay(std::function<void()> onEscape) : onEscape_(std::move(onEscape)) {}

protected:
    bool handleEvent(QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            auto cancel = onEscape_;
            cancel();
            return true;
        }
        return false;
    }

private:
    std::function<void()> onEscape_;
};
} // namespace

SearchController::SearchController(std::shared_ptr<ViewController> searchResultsController)
    : results_(std::move(searchResultsController)), searchBar_(std::make_shared<SearchBar>()) {
    searchBar_->setListener({[this] { setActive(true); }, [this] { update(); }, [this] { setActive(false); },
                             [this](int step) { return moveIntoResults(step); }});
}

SearchController::~SearchController() {
    searchBar_->setListener({});
    if (overlay_)
        overlay_->removeFromSuperview();
}

void SearchController::setActive(bool active) {
    if (active_ == active)
        return;
    active_ = active;
    if (!active) {
        searchBar_->setText("");
        searchBar_->resignFirstResponder();
    }
    update();
}

bool SearchController::moveIntoResults(int step) {
    // From the field, Down goes on into the rows of the results while they show.
    auto* list = dynamic_cast<TableViewController*>(results_.get());
    if (step <= 0 || !list || !list->tableView || !overlay_ || !overlay_->superview())
        return false;
    auto& table = *list->tableView;
    table.widget()->setFocus(Qt::TabFocusReason);
    if (!table.focusedRow())
        table.moveFocusedRow(1);
    return true;
}

void SearchController::update() {
    // The results show while a search with text is under way.
    showResults(active_ && !searchBar_->text().empty());
    if (updater_)
        updater_->updateSearchResults(*this);
}

void SearchController::showResults(bool show) {
    if (!results_ || !presenting_)
        return;
    bool shown = overlay_ && overlay_->superview();
    if (show == shown)
        return;
    ViewController* context = presenting_;
    for (auto* c = presenting_; c; c = c->parent())
        if (c->definesPresentationContext) {
            context = c;
            break;
        }
    View* host = context->view();
    if (show) {
        overlay_ = std::make_shared<ResultsOverlay>([bar = searchBar_.get()] { bar->pressCancel(); });
        overlay_->setFrame(host->bounds());
        overlay_->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        overlay_->setBackgroundColor(
            obscuresBackgroundDuringPresentation ? Color::black().withAlphaComponent(0.3) : Color::white());
        auto content = results_->viewShared();
        content->setFrame(overlay_->bounds());
        content->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        results_->beginAppearanceTransition(true, false);
        overlay_->addSubview(content);
        host->addSubview(overlay_);
        results_->endAppearanceTransition();
    } else {
        // Focus in the leaving results would move on to the next widget, the search field among
        // them, which would start the search again.
        if (QWidget* focus = QApplication::focusWidget(); focus && overlay_->widget()->isAncestorOf(focus))
            focus->clearFocus();
        results_->beginAppearanceTransition(false, false);
        overlay_->removeFromSuperview();
        results_->endAppearanceTransition();
    }
}

} // namespace kit
