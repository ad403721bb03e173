/*
 * Draws the bar for one NavigationItem at a time with Qt widgets: a row of back button, left
 * buttons, title and right buttons, with an optional large title and search bar stacked below.
 * show stores what to display and runs refresh, which rebuilds the buttons, picks the title style,
 * swaps the search bar and ends in applyColours and layoutSubviews. A changed tint or large-title
 * preference goes through refresh too. The item is held by plain pointer, so it must stay alive
 * until show is given another one or null.
 */
#include "kit/ui/NavigationBar.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SearchBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace kit {

namespace {
// Scales components from 0..1 to the 0..255 of a style sheet, cutting off the fraction: 0.97 gives
// int(247.35) = 247.
QString css(const Color& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(int(c.red() * 255))
        .arg(int(c.green() * 255))
        .arg(int(c.blue() * 255))
        .arg(c.alpha());
}

void clearLayout(QHBoxLayout* layout) {
    // takeAt hands over the layout entry but not its widget, so both are disposed of here. The
    // widget goes by deleteLater because a refresh can be started from that very button's click;
    // hiding it first takes it off the bar at once.
    while (auto* entry = layout->takeAt(0)) {
        if (auto* w = entry->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete entry;
    }
}
} // namespace

// Read by the constructor alone, so a change made here reaches bars created afterwards, not
// existing ones.
NavigationBar::Appearance& NavigationBar::appearance() {
    static Appearance proxy;
    return proxy;
}

NavigationBar::NavigationBar() {
    auto& proxy = appearance();
    if (proxy.standardAppearance)
        standard_ = *proxy.standardAppearance;
    widget()->setObjectName(QStringLiteral("NavigationBar"));

    barRow_ = new QWidget(widget());
    auto* row = new QHBoxLayout(barRow_);
    row->setContentsMargins(8, 0, 8, 0);
    backButton_ = new QToolButton(barRow_);
    backButton_->setAutoRaise(true);
    backButton_->setObjectName(QStringLiteral("BackButton"));
    QObject::connect(backButton_, &QToolButton::clicked, [this] { pressBack(); });
    row->addWidget(backButton_);
    leftLayout_ = new QHBoxLayout;
    rightLayout_ = new QHBoxLayout;
    row->addLayout(leftLayout_);
    row->addStretch(1);
    titleLabel_ = new QLabel(barRow_);
    titleLabel_->setAlignment(Qt::AlignCenter);
    QFont bold = titleLabel_->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.1);
    titleLabel_->setFont(bold);
    row->addWidget(titleLabel_);
    row->addStretch(1);
    row->addLayout(rightLayout_);

    largeTitleLabel_ = new QLabel(widget());
    // Starts from the bold title font, so the factors multiply: a 10 pt default gives 11 pt, then
    // 20.9 pt.
    QFont large = titleLabel_->font();
    large.setPointSizeF(large.pointSizeF() * 1.9);
    largeTitleLabel_->setFont(large);
    largeTitleLabel_->setContentsMargins(16, 0, 16, 0);
    largeTitleLabel_->hide();
    column_ = nullptr;
    if (proxy.tintColor)
        setTintColor(proxy.tintColor); // shown by the refresh below
    // Must come before refresh: layoutSubviews stops early while this is false and would leave the
    // row unplaced.
    ready_ = true;
    refresh();
}

void NavigationBar::setPrefersLargeTitles(bool prefers) {
    prefersLargeTitles_ = prefers;
    refresh();
}

void NavigationBar::show(NavigationItem* item, const std::string& backTitle, std::function<void()> back,
                         std::shared_ptr<SearchBar> searchBar) {
    item_ = item;
    back_ = std::move(back);
    searchBar_ = std::move(searchBar);
    backButton_->setText(QString::fromStdString("‹ " + backTitle));
    // Kept as a property for refresh to read. A callback alone is enough to want the button, even
    // with an empty title.
    backButton_->setProperty("hasBack", !backTitle.empty() || back_ != nullptr);
    refresh();
}

bool NavigationBar::isBackButtonShown() const {
    // isHidden tells whether the button itself was hidden, so this also answers correctly while
    // the bar is not yet on screen.
    return !backButton_->isHidden();
}

void NavigationBar::pressBack() {
    if (back_ && isBackButtonShown()) {
        // Calls a copy, since the callback may lead to show, which replaces back_ while it would
        // still be running.
        auto back = back_;
        back();
    }
}

// Ranges from 44 for the plain row to 44 + 52 + 44 = 140 with large title and search bar.
double NavigationBar::preferredHeight() const {
    double height = barHeight;
    if (!largeTitleLabel_->isHidden())
        height += largeTitleHeight;
    if (searchBarView_)
        height += SearchBar::height;
    return height;
}

void NavigationBar::refresh() {
    title_ = item_ ? item_->title() : "";
    // Noted before anything is rebuilt, so that a tint notice arriving meanwhile finds no
    // difference and does not start another refresh.
    shownTint_ = tintColor();
    clearLayout(leftLayout_);
    clearLayout(rightLayout_);
    bool hasLeft = item_ && !item_->leftBarButtonItems().empty();
    bool backWanted = backButton_->property("hasBack").toBool() && item_;
    // Left items replace the back button unless the item says they supplement it.
    backButton_->setVisible(backWanted && (!hasLeft || item_->leftItemsSupplementBackButton()));
    if (item_) {
        for (auto& bar : item_->leftBarButtonItems()) {
            bar->setInheritedTintColor(tintColor());
            leftLayout_->addWidget(bar->makeToolButton(barRow_));
        }
        // The first right item is the outermost.
        for (auto& bar : item_->rightBarButtonItems()) {
            bar->setInheritedTintColor(tintColor());
            rightLayout_->insertWidget(0, bar->makeToolButton(barRow_));
        }
    }
    // The automatic mode follows the bar's preference, never overrides it, and always wins even
    // when the preference is off.
    bool large = prefersLargeTitles_ && item_ &&
                 item_->largeTitleDisplayMode() != NavigationItem::LargeTitleDisplayMode::never;
    if (item_ && item_->largeTitleDisplayMode() == NavigationItem::LargeTitleDisplayMode::always)
        large = true;
    largeTitleLabel_->setVisible(large && !title_.empty());
    largeTitleLabel_->setText(QString::fromStdString(title_));
    titleLabel_->setText(large ? QString() : QString::fromStdString(title_));

    std::shared_ptr<View> search = searchBar_;
    if (search != searchBarView_) {
        // The search bar may have moved to another view since it was shown; then it is no longer
        // this bar's to remove.
        if (searchBarView_ && searchBarView_->superview() == this)
            searchBarView_->removeFromSuperview();
        searchBarView_ = search;
        if (searchBarView_)
            addSubview(searchBarView_);
    }
    applyColours();
    setNeedsLayout();
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    View::layoutSubviews();
    if (!ready_)
        return;
    double w = bounds().width();
    barRow_->setGeometry(0, 0, int(w), int(barHeight));
    // Place the buttons now, so that popovers can point at them before the next paint.
    barRow_->layout()->activate();
    double y = barHeight;
    if (!largeTitleLabel_->isHidden()) {
        largeTitleLabel_->setGeometry(0, int(y), int(w), int(largeTitleHeight));
        y += largeTitleHeight;
    }
    // A width mismatch resets the search bar to the full width; otherwise it keeps its x, width
    // and height, and only y follows the large title (44 without, 96 with).
    if (searchBarView_ && searchBarView_->frame().width() != w)
        searchBarView_->setFrame({0, y, w, SearchBar::height});
    else if (searchBarView_)
        searchBarView_->setFrame({searchBarView_->frame().x(), y, searchBarView_->frame().width(),
                                  searchBarView_->frame().height()});
}

void NavigationBar::tintColorDidChange() {
    // Being added to a view tells of a tint change whether or not the tint changed.
    if (ready_ && tintColor() != shownTint_)
        refresh();
}

void NavigationBar::applyColours() {
    Color background = standard_.backgroundColor.value_or(Color::fromWhite(0.97));
    Color title = standard_.titleForegroundColor.value_or(Color::black());
    setBackgroundColor(background);
    QString tint = css(tintColor());
    // Setting a style sheet polishes the bar's widgets again, even when it is the same one.
    auto restyle = [](QWidget* widget, const QString& sheet) {
        if (widget->styleSheet() != sheet)
            widget->setStyleSheet(sheet);
    };
    restyle(barRow_, QStringLiteral("QLabel { color: %1; } QToolButton { color: %2; border: none; }")
                         .arg(css(title), tint));
    // The large title sits outside barRow_, so the row's sheet does not reach it.
    restyle(largeTitleLabel_, QStringLiteral("color: %1;").arg(css(title)));
}

} // namespace kit
