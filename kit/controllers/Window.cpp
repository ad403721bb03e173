/*
 * Binds a Qt top-level widget to one root screen and keeps that screen's view, size and traits in
 * step with it. Resize events, resize(), setBottomInset() and showing the window all lead to
 * sizeChanged(), which attaches and sizes the root view and ends in traitsMayHaveChanged().
 * Palette changes go straight to that last step, which walks the tree of screens only when the
 * fresh traits differ from the stored ones. Widget and Window point at each other, so the
 * destructor cuts that link before deleting the widget.
 */
#include "kit/controllers/Window.h"

#include "kit/controllers/Application.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/ViewController.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/ui/View.h"
#include "kit/ui/detail/FocusChain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

namespace kit {

class WindowWidget : public QWidget {
public:
    explicit WindowWidget(Window* window) : window_(window) {}
    Window* window_;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (window_)
            window_->sizeChanged();
    }
    // Tab, Shift+Tab, and a focused widget that goes: only what the user can reach takes the focus.
    bool focusNextPrevChild(bool next) override { return FocusChain::move(this, next); }
    void changeEvent(QEvent* event) override {
        QWidget::changeEvent(event);
        if (window_ && event->type() == QEvent::PaletteChange)
            window_->traitsMayHaveChanged();
    }
};

Window::Window() : widget_(new WindowWidget(this)), view_(std::make_shared<View>()) {
    auto* name = Bundle::main().objectForInfoDictionaryKey("CFBundleName");
    widget_->setWindowTitle(
        QString::fromStdString(name && name->asString() ? *name->asString() : "French Verbs"));
    bool phone = Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::phone;
    widget_->resize(phone ? QSize(390, 780) : QSize(1100, 720));
    widget_->setMinimumSize(320, 400);
    view_->widget()->setParent(widget_);
    // Qt holds back the resize event of a hidden widget until it is shown, so the holder view is
    // sized by hand here.
    view_->setFrame({0, 0, double(widget_->width()), double(widget_->height())});
    view_->widget()->show();
    // The desktop's own keys for a window: close it (the app ends with its last window) and quit,
    // Ctrl+W and Ctrl+Q whatever else the desktop's key scheme adds. Settings and the user's rows
    // are written as they change, so neither saves anything.
    auto keys = [](QKeySequence::StandardKey standard, QKeySequence fallback) {
        auto bindings = QKeySequence::keyBindings(standard);
        if (!bindings.contains(fallback))
            bindings.append(fallback);
        return bindings;
    };
    auto* close = new QAction(widget_);
    close->setShortcuts(keys(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)));
    QObject::connect(close, &QAction::triggered, widget_, [w = widget_] { w->close(); });
    auto* quit = new QAction(widget_);
    quit->setShortcuts(keys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)));
    QObject::connect(quit, &QAction::triggered, widget_, [] {
        QApplication::closeAllWindows();
        QCoreApplication::quit();
    });
    widget_->addActions({close, quit});
    // The baseline for the first comparison in traitsMayHaveChanged(); the size class needs the
    // width set above.
    traits_ = TraitCollection::current();
    traits_.horizontalSizeClass = horizontalSizeClass();
}

Window::~Window() {
    // Events that still reach the widget now stop at QWidget's handling instead of calling into a
    // Window being destroyed.
    widget_->window_ = nullptr;
    // The view owns its widget: take it out before the window widget goes.
    view_->widget()->setParent(nullptr);
    delete widget_;
}

QWidget* Window::widget() const {
    return widget_;
}

// In a hidden window a new screen is only recorded, and makeKeyAndVisible() attaches its view
// later. In a visible one sizeChanged() attaches it between the two appearance calls. Null leaves
// the window without a root.
void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (root_) {
        root_->window_ = nullptr;
        if (root_->isViewLoaded())
            root_->view()->removeFromSuperview();
    }
    root_ = std::move(controller);
    if (!root_)
        return;
    root_->window_ = this;
    if (isVisible()) {
        root_->beginAppearanceTransition(true, false);
        sizeChanged();
        root_->endAppearanceTransition();
    }
}

bool Window::isVisible() const {
    return widget_->isVisible();
}

void Window::makeKeyAndVisible() {
    if (root_)
        root_->beginAppearanceTransition(true, false);
    sizeChanged();
    widget_->show();
    if (QGuiApplication::platformName() != QStringLiteral("offscreen"))
        widget_->raise();
    widget_->activateWindow();
    if (root_)
        root_->endAppearanceTransition();
}

Size Window::size() const {
    return {double(widget_->width()), double(widget_->height())};
}

void Window::resize(Size size) {
    // Fractions are cut off and the widget's minimum applies: 300.7 x 500 becomes 320 x 500.
    // sizeChanged() reads the result back, and is called here because a hidden widget gets no
    // immediate resize event.
    widget_->resize(int(size.width), int(size.height));
    sizeChanged();
}

void Window::setBottomInset(double height) {
    bottomInset_ = std::max(0.0, height);
    sizeChanged();
}

// A phone is compact at any width; elsewhere a width equal to collapseWidth is already regular.
TraitCollection::SizeClass Window::horizontalSizeClass() const {
    return size().width < SplitViewController::collapseWidth ||
                   Device::current().userInterfaceIdiom() == Device::UserInterfaceIdiom::phone
               ? TraitCollection::SizeClass::compact
               : TraitCollection::SizeClass::regular;
}

void Window::sizeChanged() {
    Rect bounds{0, 0, double(widget_->width()), double(widget_->height())};
    view_->setFrame(bounds);
    if (!root_)
        return;
    auto rootView = root_->viewShared();
    rootView->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
    // Index 0 keeps the root view beneath the overlays of presented screens; a view already in
    // place is not inserted again.
    if (rootView->superview() != view_.get())
        view_->insertSubview(rootView, 0);
    // A window 720 high with an inset of 60 leaves 660; an inset above the window's height gives
    // 0.
    rootView->setFrame({0, 0, bounds.width(), std::max(0.0, bounds.height() - bottomInset_)});
    if (auto* split = dynamic_cast<SplitViewController*>(root_.get()))
        split->updateForWidth(bounds.width());
    rootView->layoutIfNeeded();
    traitsMayHaveChanged();
}

namespace {
// Tells the screen itself, then its children, then what it presents. Screens without a loaded view
// skip the installations but still get the callback.
void tellTraitChange(ViewController& controller, const TraitCollection& previous) {
    if (controller.isViewLoaded())
        controller.applySizeClassInstallations();
    controller.traitCollectionDidChange(previous);
    for (auto& child : controller.children())
        tellTraitChange(*child, previous);
    if (auto* presented = controller.presentedViewController())
        tellTraitChange(*presented, previous);
}
} // namespace

void Window::traitsMayHaveChanged() {
    TraitCollection now = TraitCollection::current();
    now.horizontalSizeClass = horizontalSizeClass();
    if (now == traits_)
        return;
    TraitCollection previous = traits_;
    // Stored before the screens are told, so a callback that leads back here does not announce the
    // same change twice.
    traits_ = now;
    if (root_)
        tellTraitChange(*root_, previous);
}

ViewController* Window::topmostViewController() const {
    ViewController* top = root_.get();
    // If the root presents A and A presents B, this ends at B; without a root it yields null.
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

} // namespace kit
