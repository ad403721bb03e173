#pragma once

#include "kit/controllers/PopoverPresentationController.h"
#include "kit/controllers/StoryboardSegue.h"
#include "kit/foundation/Geometry.h"
#include "kit/foundation/TraitCollection.h"
#include "kit/ui/NavigationItem.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class NavigationController;
class SceneLoader;
class SplitViewController;
class View;
class Window;

// One screen: it owns its view (made on first use), takes part in containment and modal
// presentation, and receives the view life-cycle callbacks in the platform's order:
// viewDidLoad once, then viewWillAppear, viewDidAppear, viewWillDisappear, viewDidDisappear.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    enum class ModalPresentationStyle {
        automatic,
        fullScreen,
        overFullScreen,
        formSheet,
        overCurrentContext,
        popover,
        preview
    };
    // The length of animated transitions; completions run after it.
    static constexpr double transitionDuration = 0.25;

    ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;
    virtual ~ViewController();

    // The view, loaded (and viewDidLoad called) on first access.
    View* view();
    std::shared_ptr<View> viewShared();
    bool isViewLoaded() const { return view_ != nullptr; }
    // True once viewDidLoad has returned; layout callbacks start then.
    bool isViewSetUp() const { return viewSetUp_; }
    void loadViewIfNeeded() { (void)view(); }

    virtual void awakeFromNib() {}
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewDidLayoutSubviews() {}
    virtual void traitCollectionDidChange(const TraitCollection& /*previous*/) {}
    // Views shown in one horizontal size class only (the storyboard's installed="compact" or
    // installed="regular"), hidden in the other. Applied when the view loads, before each
    // appearance and at each change of the size class, before traitCollectionDidChange.
    void installViewInSizeClass(View* view, TraitCollection::SizeClass sizeClass);
    void applySizeClassInstallations();

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    NavigationItem& navigationItem() { return navigationItem_; }

    // Containment.
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    ViewController* parent() const { return parent_; }
    // Calls willMoveToParent(this) on the child; the caller calls didMoveToParent afterwards.
    void addChild(std::shared_ptr<ViewController> child);
    // The caller calls willMoveToParent(nullptr) first; this calls didMoveToParent(nullptr).
    void removeFromParent();
    virtual void willMoveToParent(ViewController* /*parent*/) {}
    virtual void didMoveToParent(ViewController* /*parent*/) {}

    // Modal presentation; completions run once the (animated) transition has finished.
    void present(std::shared_ptr<ViewController> controller, bool animated,
                 std::function<void()> completion = {});
    // Dismisses what this screen presents, or this screen when it is itself presented.
    void dismiss(bool animated, std::function<void()> completion = {});
    ViewController* presentedViewController() const { return presented_.get(); }
    ViewController* presentingViewController() const;
    // How this screen is shown while presented.
    ModalPresentationStyle presentationStyleInUse() const { return presentedStyle_; }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::automatic;
    PopoverPresentationController& popoverPresentationController() { return popover_; }
    const PopoverPresentationController& popoverPresentationController() const { return popover_; }
    // Modal screens presented with overCurrentContext cover the nearest screen that sets this.
    bool definesPresentationContext = false;

    // A quick look at `controller`: shown over the window as a card, dimmed behind, its content
    // not interactive. Escape, Space, a click beside it or endPreview close it; Return or a click on
    // it commit: the preview closes and `commit` runs. The focus goes back where it was.
    void presentPreview(std::shared_ptr<ViewController> controller, std::function<void()> commit);
    // Closes the preview this screen presents, if any.
    void endPreview();
    bool isPresentingPreview() const;

    // Segues of this screen's storyboard scene. A preview segue shows its destination with
    // presentPreview; its commit performs the segue it names with that same destination.
    void performSegue(const std::string& identifier, std::any sender);
    // A segue started by the user (a control or a cell of the scene): performed only when
    // shouldPerformSegue agrees.
    void triggerSegue(const std::string& identifier, std::any sender);
    virtual bool shouldPerformSegue(const std::string& /*identifier*/, const std::any& /*sender*/) {
        return true;
    }
    virtual void prepareForSegue(StoryboardSegue& /*segue*/, const std::any& /*sender*/) {}

    TraitCollection traitCollection() const;
    Size preferredContentSize;

    NavigationController* navigationController() const;
    SplitViewController* splitViewController() const;
    // What made this screen from one of its scenes (the storyboard), else nullptr.
    const SceneLoader* storyboard() const { return sceneLoader_.get(); }
    Window* window() const;

    enum class Appearance { disappeared, appearing, appeared, disappearing };
    // Whether the screen is on screen between viewDidAppear and viewWillDisappear.
    bool isVisible() const { return appearance_ == Appearance::appeared; }
    Appearance appearanceState() const { return appearance_; }

    // Container screens drive their children's callbacks through these (the platform's
    // begin/end appearance transition); a repeated begin or a stray end is ignored.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

protected:
    // Makes the view: the storyboard scene's hierarchy, else a plain view. Overrides set it with setView.
    virtual void loadView();
    void setView(std::shared_ptr<View> view);
    // The children whose views are shown, to which appearance callbacks are forwarded.
    virtual std::vector<ViewController*> childrenShown() const;
    // Where overlays of presented screens go: the window's view.
    View* presentationHostView(ModalPresentationStyle style);
    virtual void titleDidChange() {}
    // For presented screens: the content's frame in the host's bounds, the dimming of what is
    // behind it, and how it moves in (progress 0 to 1; dismissal runs it backwards).
    virtual Rect presentationFrame(const Rect& hostBounds, ModalPresentationStyle style);
    virtual double presentationDimming(ModalPresentationStyle style) const;
    virtual void presentationProgress(View& content, const Rect& finalFrame, double progress);
    // Whether a click on the dimmed area outside the content counts, and what it does
    // (by default: dismiss, animated).
    virtual bool dismissesOnOutsideClick(ModalPresentationStyle style) const;
    virtual void outsideClicked() { dismiss(true); }
    // The Escape key over a presented screen: what a click outside does, where that counts.
    virtual void escapePressed() {
        if (dismissesOnOutsideClick(presentedStyle_))
            outsideClicked();
    }
    virtual double presentationDuration() const { return transitionDuration; }
    // The style a presentation ends up with (sheets become full screen in compact windows).
    virtual ModalPresentationStyle effectivePresentationStyle() const;

private:
    friend class Window;
    friend class NavigationController;
    friend class SceneLoader;
    void performSegue(const std::string& identifier, std::any sender,
                      std::shared_ptr<ViewController> destination);
    void commitPreview();
    void forwardAppearance(bool begin, bool appearing, bool animated);
    ViewController* screenCoveredBy(ModalPresentationStyle style);
    void finishDismissal(std::shared_ptr<ViewController> presented, std::function<void()> completion);
    ModalPresentationStyle presentedStyle_ = ModalPresentationStyle::automatic;

    std::shared_ptr<View> view_;
    std::string title_;
    NavigationItem navigationItem_;
    std::vector<std::shared_ptr<ViewController>> children_;
    ViewController* parent_ = nullptr;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    std::shared_ptr<View> presentationOverlay_;
    // Of a screen presented as a preview: what committing it does.
    std::function<void()> previewCommit_;
    PopoverPresentationController popover_;
    Window* window_ = nullptr;
    // The scene this screen was made from, and what its loader made for it.
    std::shared_ptr<const SceneLoader> sceneLoader_;
    std::string scene_;
    std::vector<std::shared_ptr<void>> sceneObjects_;
    Appearance appearance_ = Appearance::disappeared;
    bool appearanceAnimated_ = false;
    bool presentationInProgress_ = false;
    bool viewSetUp_ = false;
    std::vector<std::pair<std::weak_ptr<View>, TraitCollection::SizeClass>> sizeClassViews_;
};

} // namespace kit
