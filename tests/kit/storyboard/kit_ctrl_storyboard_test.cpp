/*
 * Builds screens from storyboard XML in string literals and checks the outlets, actions, segues,
 * prototype cells, previews and width-dependent views that come out. The fixture classes must be
 * registered under the names used in the XML before a storyboard is loaded, since an unknown class
 * makes loading fail. Their callbacks append to string logs, so a test can compare the order of
 * events as well as the outcome. Some errors are expected when the XML is loaded and others only
 * when a view or cell is built, and the tests keep these two moments apart.
 */
#include "kit/controllers/NavigationController.h"
#include "kit/controllers/StoryboardError.h"
#include "kit/controllers/TableViewController.h"
#include "kit/controllers/Window.h"
#include "kit/foundation/MainQueue.h"
#include "kit/storyboard/Storyboard.h"
#include "kit/storyboard/StoryboardRegistry.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/CollectionViewCell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <utility>
#include <vector>

namespace {

// Screen with one outlet of each kind that the tests need: raw pointers to views and to a
// constraint, and a shared_ptr to a tab bar item. The raw pointers stay null until the view is
// loaded, so code that reads them has to load the view first.
class Screen : public kit::ViewController, public kit::TabBarDelegate {
public:
    kit::Label* titleLabel = nullptr;
    kit::LayoutConstraint* heightConstraint = nullptr;
    kit::TabBar* tabBar = nullptr;
    std::shared_ptr<kit::TabBarItem> strongItem;
    int taps = 0;
    std::vector<std::string> log;
    bool allowSegues = true;

    // Records whether titleLabel was set by the time of this call. If outlets were bound later,
    // the log would say "load:unbound".
    void viewDidLoad() override { log.push_back(titleLabel ? "load:bound" : "load:unbound"); }
    void tapped(std::any sender) {
        ++taps;
        // The pointer form of any_cast returns null on a mismatch instead of throwing, and it
        // matches the exact type only. A sender stored as kit::Button* would fail here, although a
        // button is a view.
        EXPECT_NE(std::any_cast<kit::View*>(&sender), nullptr);
    }
    void didSelectItem(kit::TabBar&, kit::TabBarItem& item) override {
        log.push_back("tab:" + std::to_string(item.tag()));
    }
    bool shouldPerformSegue(const std::string&, const std::any&) override { return allowSegues; }
    void prepareForSegue(kit::StoryboardSegue& segue, const std::any&) override {
        // The log notes whether the destination was already presented or had a parent at this
        // moment, so ":fresh" means that preparation came before showing. The title set below lets
        // a test confirm that the controller prepared here is the one that ends up on screen.
        auto* destination = segue.destination().get();
        log.push_back(
            "prepare:" + segue.identifier() +
            (destination->presentingViewController() || destination->parent() ? ":shown" : ":fresh"));
        destination->setTitle("prepared");
    }
};

class Detail : public kit::ViewController {};

class NameCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    kit::Label* nameLabel = nullptr;
};

class CardCell : public kit::CollectionViewCell {
public:
    kit::Label* tenseLabel = nullptr;
};

// Table screen that serves three rows, 0 to 2, from its own list and logs what happens to them.
// The pointers in destinations are there to compare identity: they don't keep the controllers
// alive.
class Names : public kit::TableViewController {
public:
    std::vector<std::string> names{"aller", "avoir", "être"};
    std::vector<std::string> log;
    std::vector<kit::ViewController*> destinations;
    bool allowSegues = true;
    bool shouldPerformSegue(const std::string&, const std::any&) override { return allowSegues; }
    void prepareForSegue(kit::StoryboardSegue& segue, const std::any& sender) override {
        // The sender must hold exactly a kit::TableViewCell* to count as a cell; a pointer to a
        // derived type such as NameCell* would not match.
        auto* const* cell = std::any_cast<kit::TableViewCell*>(&sender);
        auto selected = tableView->indexPathForSelectedRow();
        auto sent = cell ? tableView->indexPathForCell(*cell) : std::nullopt;
        // The entry has optional parts, so one string tells who sent the segue and what was
        // selected. Tapping row 1 gives "prepare open from cell 1 row 1"; previewing it from the
        // keyboard gives "prepare peek from cell 1", because no row is selected then.
        log.push_back("prepare " + segue.identifier() + (cell ? " from cell" : "") +
                      (sent ? " " + std::to_string(sent->row) : "") +
                      (selected ? " row " + std::to_string(selected->row) : ""));
        destinations.push_back(segue.destination().get());
    }
    void didSelectRow(kit::TableView&, const kit::IndexPath& path) override {
        log.push_back("selected " + std::to_string(path.row));
    }
    int numberOfRows(kit::TableView&, int) override { return int(names.size()); }
    std::shared_ptr<kit::TableViewCell> cellForRow(kit::TableView& table,
                                                   const kit::IndexPath& path) override {
        auto cell = table.dequeueReusableCell("NameCell", path);
        if (auto* named = dynamic_cast<NameCell*>(cell.get()))
            named->nameLabel->setText(names[std::size_t(path.row)]);
        return cell;
    }
    void toggled(std::any sender) {
        auto* const* view = std::any_cast<kit::View*>(&sender);
        // The sender arrives as a plain view pointer, so the switch has to be recovered with a
        // dynamic_cast. Any other sender is logged as "toggled off".
        auto* control = view ? dynamic_cast<kit::Switch*>(*view) : nullptr;
        log.push_back(std::string("toggled ") + (control && control->isOn() ? "on" : "off"));
    }
};

// Ties the names used in the XML to classes, members and methods. A name that is used there but
// not registered makes loading fail, so a new outlet or action needs an entry here as well. Names
// registers no outlet of its own: its tableView outlet comes in through inherits.
void registerClasses() {
    auto& registry = kit::StoryboardRegistry::shared();
    registry.registerClass<Screen>("Screen")
        .outlet("titleLabel", &Screen::titleLabel)
        .outlet("heightConstraint", &Screen::heightConstraint)
        .outlet("tabBar", &Screen::tabBar)
        .outlet("strongItem", &Screen::strongItem)
        .action("tapped", &Screen::tapped);
    registry.registerClass<Detail>("Detail");
    registry.registerClass<NameCell>("NameCell").outlet("nameLabel", &NameCell::nameLabel);
    registry.registerClass<Names>("Names").inherits("TableViewController").action("toggled", &Names::toggled);
    registry.registerClass<CardCell>("CardCell").outlet("tenseLabel", &CardCell::tenseLabel);
}

// The storyboard's initial navigation controller, shown in `window`.
std::shared_ptr<kit::NavigationController> showInitialScene(kit::Storyboard& board, kit::Window& window,
                                                            std::optional<kit::Size> size = std::nullopt) {
    // The cast gives null when the initial scene is not a navigation controller, so the storyboard
    // passed in must name one as its initialScene.
    auto nav = std::dynamic_pointer_cast<kit::NavigationController>(board.instantiateInitialViewController());
    window.setRootViewController(nav);
    // The size is set before the window is shown, so the screen first appears at that size and not
    // at a default one.
    if (size)
        window.resize(*size);
    window.makeKeyAndVisible();
    return nav;
}

// Puts the given body inside a fixed storyboard in which a navigation controller holds a Screen
// that has two segues to a Detail. The body may be a view or a further segue. Everything around it
// is valid, so a load error can be put down to the body.
std::string storyboard(const std::string& screenBody) {
    return R"(<storyboard initialScene="nav">
  <scene id="nav" class="NavigationController" root="screen"/>
  <scene id="screen" class="Screen" title="Start">
)" + screenBody +
           R"(
    <segue identifier="push" kind="show" destination="detail"/>
    <segue identifier="modal" kind="modal" destination="detail"/>
  </scene>
  <scene id="detail" class="Detail"/>
</storyboard>)";
}

// The button sits one level down, so finding tag 7 takes a search through nested views. The second
// tab bar item has tag 2 but index 1, so a log entry of "tab:2" proves that the tag is reported
// and not the position. The owner named as delegate is the screen, which is how its didSelectItem
// gets called.
const char* kViews = R"(
    <view backgroundColor="white">
      <label id="title" outlet="titleLabel" tag="100" text="Hello" frame="0 0 200 40" autoresizing="flexibleWidth"/>
      <view tag="5" frame="0 40 200 100">
        <button tag="7" title="Go" action="tapped" frame="10 10 80 30"/>
      </view>
      <constraint outlet="heightConstraint" item="title" attribute="height" constant="40"/>
      <tabBar outlet="tabBar" delegate="owner" frame="0 150 200 49">
        <tabBarItem title="A" tag="0"/>
        <tabBarItem outlet="strongItem" title="B" tag="2"/>
      </tabBar>
    </view>)";

class StoryboardTest : public testing::Test {
protected:
    // Runs once, before the first test that uses this fixture. The registry is shared, so the
    // entries serve the whole suite.
    static void SetUpTestSuite() { registerClasses(); }
};

TEST_F(StoryboardTest, LoadsScenesWithOutletsTagsAndActions) {
    auto board = kit::Storyboard::fromString(storyboard(kViews));
    auto nav =
        std::dynamic_pointer_cast<kit::NavigationController>(board->instantiateInitialViewController());
    ASSERT_TRUE(nav);
    auto* screen = dynamic_cast<Screen*>(nav->topViewController());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->title(), "Start");
    EXPECT_EQ(screen->titleLabel, nullptr) << "views load lazily";
    // Loading the view is what builds the tree and binds the outlets. The checks below dereference
    // those pointers, so they have to come after it.
    screen->loadViewIfNeeded();
    EXPECT_EQ(screen->log.front(), "load:bound") << "outlets are bound before viewDidLoad";
    EXPECT_EQ(screen->titleLabel->text(), "Hello");
    EXPECT_EQ(screen->view()->viewWithTag(100), screen->titleLabel);
    ASSERT_NE(screen->heightConstraint, nullptr);
    EXPECT_EQ(screen->heightConstraint->firstItem(), screen->titleLabel);

    auto* button = dynamic_cast<kit::Button*>(screen->view()->viewWithTag(7));
    ASSERT_NE(button, nullptr);
    // Sends the action directly, so the test needs neither a window nor mouse events to reach the
    // tapped method.
    button->sendActions(kit::Control::TouchUpInside);
    EXPECT_EQ(screen->taps, 1);

    ASSERT_NE(screen->tabBar, nullptr);
    ASSERT_EQ(screen->tabBar->items().size(), 2u);
    EXPECT_EQ(screen->tabBar->items()[1], screen->strongItem);
    screen->tabBar->tap(*screen->strongItem);
    EXPECT_EQ(screen->log.back(), "tab:2");
    EXPECT_EQ(screen->tabBar->selectedItem(), screen->strongItem.get());
}

TEST_F(StoryboardTest, UnknownNamesFailWhenTheFileLoads) {
    struct Case {
        std::string body;
        std::string mentioned;
    };
    // Each body has a single mistake, paired with the text that the error has to contain. The
    // third one uses the registered action "tapped", so it fails because a label can't send
    // actions and not because the name is unknown.
    const std::vector<Case> cases = {
        {R"(<view><label outlet="noSuchOutlet"/></view>)", "noSuchOutlet"},
        {R"(<view><button action="noSuchAction"/></view>)", "noSuchAction"},
        {R"(<view><label action="tapped"/></view>)", "cannot send actions"},
        {R"(<view><gizmo/></view>)", "gizmo"},
        {R"(<segue identifier="x" kind="show" destination="nowhere"/>)", "nowhere"},
        {R"(<segue identifier="x" kind="teleport" destination="detail"/>)", "teleport"},
    };
    for (auto& c : cases) {
        // A try block takes the place of EXPECT_THROW because the message is checked too. It has
        // to name the culprit, so that whoever wrote the XML can find it.
        try {
            kit::Storyboard::fromString(storyboard(c.body));
            ADD_FAILURE() << "loaded: " << c.body;
        } catch (const kit::StoryboardError& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentioned), std::string::npos) << error.what();
        }
    }
    EXPECT_THROW(kit::Storyboard::fromString(R"(<storyboard><scene id="a" class="Nope"/></storyboard>)"),
                 kit::StoryboardError);
    // The scene and storyboard elements are never closed, so malformed XML has to surface as the
    // same error type as a wrong name.
    EXPECT_THROW(kit::Storyboard::fromString("<storyboard><scene id='a'>"), kit::StoryboardError);
}

TEST_F(StoryboardTest, AttributesThatNameAValueTakeEachOfTheirNames) {
    // Keeps every controller alive until the test ends. The lambda below returns a raw pointer
    // into a controller's view tree, which would dangle if the controller were released on return.
    std::vector<std::shared_ptr<kit::ViewController>> screens;
    // The first view that a scene holding just this element builds.
    auto built = [&](const std::string& element) {
        auto board = kit::Storyboard::fromString("<storyboard><scene id=\"s\"><view>" + element +
                                                 "</view></scene></storyboard>");
        screens.push_back(board->instantiateViewController("s"));
        return screens.back()->view()->subviews().front().get();
    };
    auto quoted = [](const std::string& name) { return "\"" + name + "\""; };

    using Alignment = kit::TextAlignment;
    for (auto& [name, alignment] :
         std::vector<std::pair<std::string, Alignment>>{{"left", Alignment::Left},
                                                        {"center", Alignment::Center},
                                                        {"right", Alignment::Right},
                                                        {"justified", Alignment::Justified},
                                                        {"natural", Alignment::Natural}})
        EXPECT_EQ(
            dynamic_cast<kit::Label*>(built("<label textAlignment=" + quoted(name) + "/>"))->textAlignment(),
            alignment)
            << name;

    using Mode = kit::ImageView::ContentMode;
    // Read from a fresh image view, so the "stretch" case follows the default mode whatever it is.
    const Mode defaultMode = kit::ImageView().contentMode();
    for (auto& [name, mode] : std::vector<std::pair<std::string, Mode>>{{"aspectFit", Mode::ScaleAspectFit},
                                                                        {"aspectFill", Mode::ScaleAspectFill},
                                                                        {"center", Mode::Center},
                                                                        {"stretch", defaultMode}})
        EXPECT_EQ(dynamic_cast<kit::ImageView*>(built("<imageView contentMode=" + quoted(name) + "/>"))
                      ->contentMode(),
                  mode)
            << name;

    using Style = kit::TableView::Style;
    // The unknown name "fancy" gives the plain style instead of an error, unlike an unknown text
    // alignment, which is rejected further down.
    for (auto& [name, style] :
         std::vector<std::pair<std::string, Style>>{{"plain", Style::Plain},
                                                    {"grouped", Style::Grouped},
                                                    {"insetGrouped", Style::InsetGrouped},
                                                    {"fancy", Style::Plain}})
        EXPECT_EQ(dynamic_cast<kit::TableView*>(built("<tableView style=" + quoted(name) + "/>"))->style(),
                  style)
            << name;

    using System = kit::BarButtonItem::SystemItem;
    // "other" is not a system item: it loads without an error and leaves the item with None.
    for (auto& [name, system] :
         std::vector<std::pair<std::string, System>>{{"done", System::Done},
                                                     {"cancel", System::Cancel},
                                                     {"flexibleSpace", System::FlexibleSpace},
                                                     {"other", System::None}}) {
        auto* bar = dynamic_cast<kit::Toolbar*>(
            built("<toolbar><barButtonItem title=\"T\" systemItem=" + quoted(name) + "/></toolbar>"));
        ASSERT_EQ(bar->items().size(), 1u);
        EXPECT_EQ(bar->items().front()->systemItem(), system) << name;
    }

    using Cell = kit::TableViewCell;
    struct CellCase {
        std::string attributes;
        Cell::Style style;
        Cell::AccessoryType accessory;
        Cell::SelectionStyle selection;
    };
    // Supplies the defaults for cases that leave an attribute out or give it an unknown name. The
    // value2 case has no selectionStyle, so it must end up with the one that this untouched cell
    // has.
    const Cell plain(Cell::Style::Default, "");
    for (auto& c : std::vector<CellCase>{
             {R"(style="subtitle" accessoryType="checkmark" selectionStyle="none")", Cell::Style::Subtitle,
              Cell::AccessoryType::Checkmark, Cell::SelectionStyle::None},
             {R"(style="value1" accessoryType="detailButton" selectionStyle="gray")", Cell::Style::Value1,
              Cell::AccessoryType::DetailButton, Cell::SelectionStyle::Gray},
             {R"(style="value2" accessoryType="disclosureIndicator")", Cell::Style::Value2,
              Cell::AccessoryType::DisclosureIndicator, plain.selectionStyle()},
             {R"(style="odd" accessoryType="odd" selectionStyle="odd")", Cell::Style::Default,
              plain.accessoryType(), plain.selectionStyle()}}) {
        auto* table = dynamic_cast<kit::TableView*>(
            built("<tableView><prototypeCell reuseIdentifier=\"C\" " + c.attributes + "/></tableView>"));
        // A prototype is only a description inside the table, so its attributes can be checked
        // only on a cell made from it.
        auto cell = table->dequeueReusableCell("C");
        EXPECT_EQ(cell->style(), c.style) << c.attributes;
        EXPECT_EQ(cell->accessoryType(), c.accessory) << c.attributes;
        EXPECT_EQ(cell->selectionStyle(), c.selection) << c.attributes;
    }

    for (auto& [name, hidden] : std::vector<std::pair<std::string, bool>>{
             {"true", true}, {"YES", true}, {"1", true}, {"false", false}, {"NO", false}, {"0", false}})
        EXPECT_EQ(built("<view hidden=" + quoted(name) + "/>")->isHidden(), hidden) << name;
    // Several names separated by spaces are combined into one mask with a bitwise or.
    EXPECT_EQ(built(R"(<view autoresizing="flexibleTopMargin flexibleHeight"/>)")->autoresizingMask(),
              kit::View::FlexibleTopMargin | kit::View::FlexibleHeight);
    EXPECT_EQ(built(R"(<view autoresizing="fill"/>)")->autoresizingMask(), 18u);

    // Where every value must be one of the names, another one fails, naming itself.
    for (auto& [element, message] : std::vector<std::pair<std::string, std::string>>{
             {R"(<label textAlignment="middle"/>)", "bad text alignment 'middle'"},
             {R"(<view><constraint attribute="depth"/></view>)", "bad constraint attribute 'depth'"},
             {R"(<view autoresizing="flexibleWidth flexibleDepth"/>)", "bad autoresizing 'flexibleDepth'"},
             {R"(<view hidden="maybe"/>)", "bad Boolean 'maybe'"}}) {
        // The lambda both loads the storyboard and builds the view, so the error may come from
        // either step. In the autoresizing case only the wrong word is quoted, 'flexibleDepth',
        // and not the valid one before it.
        try {
            built(element);
            ADD_FAILURE() << "built: " << element;
        } catch (const kit::StoryboardError& error) {
            EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
        }
    }
}

// That an outlet exists is checked when the XML is loaded, but its type only when the view is
// bound. The name titleLabel is registered, so loading succeeds; a button can't be stored in a
// label pointer, so building the view throws. An exception from either of the first two statements
// would fail the test.
TEST_F(StoryboardTest, OutletOfTheWrongKindFailsWhenTheViewLoads) {
    auto board = kit::Storyboard::fromString(storyboard(R"(<view><button outlet="titleLabel"/></view>)"));
    auto screen = board->instantiateViewController("screen");
    EXPECT_THROW(screen->loadViewIfNeeded(), kit::StoryboardError);
}

TEST_F(StoryboardTest, SeguesArePreparedBeforeTheyAreShown) {
    auto board = kit::Storyboard::fromString(storyboard(kViews));
    kit::Window window;
    auto nav = showInitialScene(*board, window);
    auto* screen = dynamic_cast<Screen*>(nav->topViewController());

    // Both segues lead to a Detail scene, so the title "prepared" on the shown controller is what
    // proves that prepareForSegue got that very object.
    screen->performSegue("push", std::any(screen));
    EXPECT_EQ(screen->log.back(), "prepare:push:fresh");
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController()->title(), "prepared");
    // Popping without animation puts the stack back to one screen at once, so the modal segue
    // starts from the source screen.
    nav->popViewController(false);

    screen->performSegue("modal", {});
    EXPECT_EQ(screen->log.back(), "prepare:modal:fresh");
    ASSERT_NE(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->presentedViewController()->title(), "prepared");

    // Identifiers passed in at run time can't be checked when the XML is loaded, so an unknown
    // segue or scene throws at the call.
    EXPECT_THROW(screen->performSegue("missing", {}), kit::StoryboardError);
    EXPECT_THROW(board->instantiateViewController("missing"), kit::StoryboardError);
}

TEST_F(StoryboardTest, TriggeredSeguesAskTheSourceFirst) {
    auto board = kit::Storyboard::fromString(storyboard(kViews));
    auto nav =
        std::dynamic_pointer_cast<kit::NavigationController>(board->instantiateInitialViewController());
    auto* screen = dynamic_cast<Screen*>(nav->topViewController());
    screen->allowSegues = false;
    // triggerSegue consults shouldPerformSegue before anything else happens. With a refusal the
    // stack stays at one controller; once allowed, the same call takes it to two.
    screen->triggerSegue("push", {});
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    screen->allowSegues = true;
    screen->triggerSegue("push", {});
    EXPECT_EQ(nav->viewControllers().size(), 2u);
}

TEST_F(StoryboardTest, PrototypeCellsAreMadeByReuseIdentifier) {
    auto board = kit::Storyboard::fromString(R"(<storyboard>
  <scene id="names" class="Names">
    <view frame="0 0 320 400">
      <tableView outlet="tableView" frame="0 0 320 400" autoresizing="fill" rowHeight="44">
        <tableHeaderView><view frame="0 0 320 60"><label tag="101" text="Header"/></view></tableHeaderView>
        <prototypeCell reuseIdentifier="NameCell" class="NameCell" accessoryType="disclosureIndicator">
          <label outlet="nameLabel" tag="102" frame="16 0 200 44"/>
        </prototypeCell>
      </tableView>
    </view>
  </scene>
</storyboard>)");
    auto names = std::dynamic_pointer_cast<Names>(board->instantiateViewController("names"));
    ASSERT_TRUE(names);
    names->loadViewIfNeeded();
    ASSERT_TRUE(names->tableView);
    // The XML names neither a data source nor a delegate for the table, so both have to fall back
    // to the screen that owns it.
    EXPECT_EQ(names->tableView->dataSource(), names.get()) << "the screen serves its table by default";
    EXPECT_EQ(names->tableView->delegate(), names.get());
    ASSERT_TRUE(names->tableView->tableHeaderView());
    EXPECT_NE(names->tableView->tableHeaderView()->viewWithTag(101), nullptr);

    auto cell = std::dynamic_pointer_cast<NameCell>(names->tableView->dequeueReusableCell("NameCell"));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "NameCell");
    EXPECT_EQ(cell->accessoryType(), kit::TableViewCell::AccessoryType::DisclosureIndicator);
    ASSERT_NE(cell->nameLabel, nullptr);
    EXPECT_EQ(cell->contentView()->viewWithTag(102), cell->nameLabel);
    // The first cell is still held and was never given back, so the table has to build a second
    // one. Each cell's outlet must point to its own label: with a shared one, text set for one row
    // would show up in another.
    auto other = std::dynamic_pointer_cast<NameCell>(names->tableView->dequeueReusableCell("NameCell"));
    ASSERT_TRUE(other);
    EXPECT_NE(other->nameLabel, cell->nameLabel) << "every cell gets its own subviews";

    // The same rules for collection views: the cell's outlet is bound to its own subview, the
    // layout attributes reach the layout, and a header prototype is made through a call of its own
    // with the header kind. The scene has no class, so it gets by without a registered screen.
    auto cards = kit::Storyboard::fromString(R"(<storyboard><scene id="c"><view>
      <collectionView id="cards" itemSize="150 200" minimumLineSpacing="12" minimumInteritemSpacing="14"
                      headerReferenceSize="0 60">
        <prototypeCell reuseIdentifier="Card" class="CardCell"><label outlet="tenseLabel" tag="3"/></prototypeCell>
        <prototypeHeader reuseIdentifier="Header"><label tag="4"/></prototypeHeader>
      </collectionView></view></scene></storyboard>)");
    auto screen = cards->instantiateViewController("c");
    auto* collection = dynamic_cast<kit::CollectionView*>(screen->view()->subviews().front().get());
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->collectionViewLayout().itemSize, (kit::Size{150, 200}));
    EXPECT_EQ(collection->collectionViewLayout().minimumInteritemSpacing, 14);
    EXPECT_EQ(collection->collectionViewLayout().headerReferenceSize, (kit::Size{0, 60}));
    auto card = std::dynamic_pointer_cast<CardCell>(collection->dequeueReusableCell("Card", {0, 0}));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->contentView()->viewWithTag(3), card->tenseLabel);
    auto header = collection->dequeueReusableSupplementaryView(kit::CollectionView::ElementKindSectionHeader,
                                                               "Header", {0, 0});
    ASSERT_TRUE(header);
    EXPECT_NE(header->viewWithTag(4), nullptr);

    // Names is a registered class, but not a cell, so the error comes from its kind and not from
    // an unknown name.
    EXPECT_THROW(kit::Storyboard::fromString(R"(<storyboard><scene id="n" class="Names"><view>
        <tableView><prototypeCell reuseIdentifier="X" class="Names"/></tableView></view></scene></storyboard>)"),
                 kit::StoryboardError);
}

TEST_F(StoryboardTest, SelectingAPrototypeRowStartsItsSegueFirst) {
    auto board = kit::Storyboard::fromString(R"(<storyboard initialScene="nav">
  <scene id="nav" class="NavigationController" root="names"/>
  <scene id="names" class="Names">
    <view frame="0 0 320 400">
      <tableView outlet="tableView" frame="0 0 320 400" rowHeight="44">
        <prototypeCell reuseIdentifier="NameCell" class="NameCell" selectionSegue="open">
          <label outlet="nameLabel" frame="16 0 200 44"/>
        </prototypeCell>
      </tableView>
    </view>
    <segue identifier="open" kind="show" destination="detail"/>
  </scene>
  <scene id="detail" class="Detail"/>
</storyboard>)");
    kit::Window window;
    auto nav = showInitialScene(*board, window);
    auto* names = dynamic_cast<Names*>(nav->topViewController());
    // Lays out the rows before the tap, so that the tapped row has a cell to pass on as the
    // sender.
    names->tableView->layoutIfNeeded();

    names->tableView->tapRow(kit::IndexPath::forRow(1, 0));
    // The order matters here: the row is already selected when the segue is prepared, and the
    // screen hears of the selection only afterwards.
    EXPECT_EQ(names->log, (std::vector<std::string>{"prepare open from cell 1 row 1", "selected 1"}));
    // Runs the main queue for 0.4 seconds so that the push can finish before the stack is counted.
    kit::MainQueue::runFor(0.4);
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    nav->popViewController(false);
    names->log.clear();
    names->allowSegues = false;
    names->tableView->tapRow(kit::IndexPath::forRow(2, 0));
    // Refusing the segue stops its preparation and the push, but the selection itself is still
    // reported to the delegate.
    EXPECT_EQ(names->log, (std::vector<std::string>{"selected 2"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // A selectionSegue must name a segue of the same scene, and this is checked on loading, long
    // before a row could be tapped.
    EXPECT_THROW(kit::Storyboard::fromString(R"(<storyboard><scene id="n" class="Names"><view><tableView>
        <prototypeCell reuseIdentifier="X" selectionSegue="nowhere"/></tableView></view></scene></storyboard>)"),
                 kit::StoryboardError);
}

TEST_F(StoryboardTest, APreviewedRowShowsItsDestinationOverTheWindowUntilClosedOrCommitted) {
    auto board = kit::Storyboard::fromString(R"(<storyboard initialScene="nav">
  <scene id="nav" class="NavigationController" root="names"/>
  <scene id="names" class="Names">
    <view frame="0 0 320 400">
      <tableView outlet="tableView" frame="0 0 320 400" rowHeight="44">
        <prototypeCell reuseIdentifier="NameCell" class="NameCell" selectionSegue="open" previewSegue="peek">
          <label outlet="nameLabel" frame="16 0 200 44"/>
        </prototypeCell>
      </tableView>
    </view>
    <segue identifier="open" kind="show" destination="detail"/>
    <segue identifier="peek" kind="preview" commit="open" destination="detail"/>
  </scene>
  <scene id="detail" class="Detail"/>
</storyboard>)");
    kit::Window window;
    auto nav = showInitialScene(*board, window, kit::Size{800, 600});
    auto* names = dynamic_cast<Names*>(nav->topViewController());
    auto& table = *names->tableView;
    table.layoutIfNeeded();
    // Events sent below go straight to a widget and don't depend on focus. The focus is set so
    // that the test can later check that closing a preview gives it back to the table.
    table.widget()->setFocus(Qt::TabFocusReason);
    // Only the press is sent. sendEvent delivers it before returning, so its direct effects can be
    // checked on the next line.
    auto key = [](QWidget* target, int code) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    };
    // Looks up the widget behind the preview card anew on each call. It follows
    // presentedViewController without a null check, so it may be called only while a preview is
    // open.
    auto overlay = [&] { return names->presentedViewController()->view()->superview()->widget(); };
    auto click = [&](QPoint at) {
        // The overlay is looked up once, before the press, so that press and release reach the
        // same widget. The point is in the overlay's own coordinates.
        QWidget* target = overlay();
        QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    };

    // Space on the focused row: prepared with the cell as sender, shown as a card over the window.
    key(table.widget(), Qt::Key_Down);
    // The first Down moves to row 0 and the second to row 1, which is the row that the previews
    // below are about.
    key(table.widget(), Qt::Key_Down);
    key(table.widget(), Qt::Key_Space);
    // There is no " row" part in the entry, because moving the focus to a row doesn't select it,
    // and a preview doesn't either.
    EXPECT_EQ(names->log, (std::vector<std::string>{"prepare peek from cell 1"}));
    ASSERT_TRUE(names->isPresentingPreview());
    auto* preview = names->presentedViewController();
    EXPECT_EQ(preview->presentationStyleInUse(), kit::ViewController::ModalPresentationStyle::preview);
    EXPECT_FALSE(preview->view()->isUserInteractionEnabled()) << "a preview is looked at, not used";
    // Kept for the click near the end. The window is 800 wide, so a centred card has its middle at
    // 400, and a narrower card leaves room for a click beside it.
    const kit::Rect card = preview->view()->frame();
    EXPECT_LT(card.width(), 800);
    EXPECT_DOUBLE_EQ(card.midX(), 400);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Escape closes it, and the keyboard is back on the list.
    key(overlay(), Qt::Key_Escape);
    kit::MainQueue::runFor(0.4);
    EXPECT_FALSE(names->presentedViewController());
    EXPECT_TRUE(table.widget()->hasFocus());
    // The braces take the section first and then the row, so this is row 1 of section 0.
    // IndexPath::forRow takes them the other way round, with the row first.
    EXPECT_EQ(table.focusedRow(), (kit::IndexPath{0, 1}));

    // A click beside the card closes it; Space toggles it closed too.
    key(table.widget(), Qt::Key_Space);
    // Close to the overlay's top left corner, which lies outside the centred card, so it counts as
    // a click beside it.
    click({5, 5});
    kit::MainQueue::runFor(0.4);
    EXPECT_FALSE(names->presentedViewController());
    key(table.widget(), Qt::Key_Space);
    // The second Space goes to the overlay and not to the table, since the overlay is what covers
    // the window while a preview is open.
    key(overlay(), Qt::Key_Space);
    kit::MainQueue::runFor(0.4);
    EXPECT_FALSE(names->presentedViewController());

    // Return commits: the commit segue is prepared and performed with the previewed screen itself.
    names->log.clear();
    names->destinations.clear();
    key(table.widget(), Qt::Key_Space);
    // Each preview shows a new presentation, so the pointer from the first one must not be reused
    // here. It is read before Return, because afterwards the screen no longer presents anything.
    preview = names->presentedViewController();
    key(overlay(), Qt::Key_Return);
    // Committing prepares a second segue, but with the destination that was already previewed:
    // both entries in destinations are the same pointer. No second Detail is made, so whatever the
    // preview had set up is kept.
    EXPECT_EQ(names->log, (std::vector<std::string>{"prepare peek from cell 1", "prepare open from cell 1"}));
    ASSERT_EQ(names->destinations.size(), 2u);
    EXPECT_EQ(names->destinations[0], names->destinations[1]);
    // The presentation ends at once, while the push is checked only after the main queue has run.
    EXPECT_FALSE(names->presentedViewController());
    kit::MainQueue::runFor(0.4);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(nav->topViewController(), preview);
    // The preview had user interaction turned off. Once pushed, the same controller must accept
    // input again, or the committed screen would not respond.
    EXPECT_TRUE(preview->view()->isUserInteractionEnabled());

    // A click on the card commits too.
    nav->popViewController(false);
    names->log.clear();
    table.widget()->setFocus(Qt::TabFocusReason);
    key(table.widget(), Qt::Key_Space);
    // Uses the frame measured for the first preview, which holds as long as the window keeps its
    // 800 by 600 size and the card its place.
    click(QPoint(int(card.midX()), int(card.midY())));
    EXPECT_EQ(names->log.back(), "prepare open from cell 1");
    kit::MainQueue::runFor(0.4);
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // The segue "open" exists, but its kind is show, so the name alone is not enough for a
    // previewSegue.
    EXPECT_THROW(kit::Storyboard::fromString(R"(<storyboard><scene id="n" class="Names"><view><tableView>
        <prototypeCell reuseIdentifier="X" previewSegue="open"/></tableView></view>
        <segue identifier="open" kind="show" destination="n"/></scene></storyboard>)"),
                 kit::StoryboardError)
        << "a preview needs a preview segue";
    // The commit attribute must name a segue of the scene too. A wrong name fails on loading
    // instead of at the moment someone presses Return.
    EXPECT_THROW(kit::Storyboard::fromString(R"(<storyboard><scene id="n" class="Names">
        <segue identifier="peek" kind="preview" commit="nowhere" destination="n"/></scene></storyboard>)"),
                 kit::StoryboardError);
}

TEST_F(StoryboardTest, ControlsInPrototypeCellsSendTheirActionsToTheScreen) {
    auto board = kit::Storyboard::fromString(R"(<storyboard>
  <scene id="names" class="Names">
    <view frame="0 0 320 400">
      <tableView outlet="tableView" frame="0 0 320 400" rowHeight="44">
        <prototypeCell reuseIdentifier="SwitchCell">
          <label tag="100" frame="16 0 200 44"/>
          <switch tag="101" action="toggled" frame="250 6 51 31"/>
        </prototypeCell>
      </tableView>
    </view>
  </scene>
</storyboard>)");
    auto names = std::dynamic_pointer_cast<Names>(board->instantiateViewController("names"));
    names->loadViewIfNeeded();
    // The cell is taken straight from the table without laying out rows. Its switch must still
    // send to the screen, because an action in a prototype belongs to the scene's owner and not to
    // the cell.
    auto cell = names->tableView->dequeueReusableCell("SwitchCell");
    auto* control = dynamic_cast<kit::Switch*>(cell->viewWithTag(101));
    ASSERT_NE(control, nullptr);
    control->toggle();
    control->toggle();
    // The switch starts off, so the first toggle logs "on" and the second "off". This also shows
    // that the action is sent after the state has changed, since the handler reads isOn.
    EXPECT_EQ(names->log, (std::vector<std::string>{"toggled on", "toggled off"}));

    // Action names inside prototypes are checked on loading as well, even though no cell has been
    // made yet.
    EXPECT_THROW(kit::Storyboard::fromString(R"(<storyboard><scene id="n" class="Names"><view><tableView>
        <prototypeCell reuseIdentifier="X"><switch action="nowhere"/></prototypeCell></tableView></view></scene></storyboard>)"),
                 kit::StoryboardError);
}

TEST_F(StoryboardTest, BarButtonItemsStartTheirSegueWhenChosenOrByTheirKey) {
    auto board = kit::Storyboard::fromString(R"(<storyboard initialScene="nav">
  <scene id="nav" class="NavigationController" root="screen"/>
  <scene id="screen" class="Screen" title="Start">
    <navigationItem>
      <barButtonItem title="Menu" placement="left" selectionSegue="modal" keyboardShortcut="F10"/>
    </navigationItem>
    <segue identifier="modal" kind="modal" destination="detail"/>
  </scene>
  <scene id="detail" class="Detail"/>
</storyboard>)");
    kit::Window window;
    auto nav = showInitialScene(*board, window, kit::Size{600, 400});
    auto* screen = dynamic_cast<Screen*>(nav->topViewController());
    auto* item = screen->navigationItem().leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->keyboardShortcut(), "F10");

    item->trigger();
    ASSERT_NE(screen->presentedViewController(), nullptr);
    EXPECT_EQ(screen->log.back(), "prepare:modal:fresh");
    // Dismissing without animation clears the presented controller at once. Otherwise the null
    // check after the refused trigger could find the old one.
    screen->dismiss(false);

    screen->allowSegues = false;
    item->trigger();
    EXPECT_EQ(screen->presentedViewController(), nullptr) << "the screen is asked first";
    screen->allowSegues = true;

    // A keyboard shortcut works only in an active window, and activation happens asynchronously
    // after the window is shown, so the test waits for it before pressing F10.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.widget()));
    QTest::keyClick(window.widget(), Qt::Key_F10);
    EXPECT_NE(screen->presentedViewController(), nullptr);
}

} // namespace

// Logs which of two views is visible at each step of its life, so a test can see whether
// size-class hiding was settled before the screen's callbacks ran. It must be registered before a
// storyboard names it.
class Sized : public kit::ViewController {
public:
    std::vector<std::string> log;
    // This overload hides the base class's view() without arguments, which is why the call inside
    // has to be qualified.
    kit::View* view(int tag) { return kit::ViewController::view()->viewWithTag(tag); }
    // Gives "narrow" when only view 1 is visible and "wide" when only view 2 is. With both visible
    // it would give "narrowwide" and with none an empty string, so a wrong state can't pass for a
    // right one.
    std::string shown() {
        return std::string(view(1)->isHidden() ? "" : "narrow") + (view(2)->isHidden() ? "" : "wide");
    }
    void viewDidLoad() override { log.push_back("load:" + shown()); }
    void viewWillAppear(bool) override { log.push_back("appear:" + shown()); }
    void traitCollectionDidChange(const kit::TraitCollection&) override {
        log.push_back("traits:" + shown());
    }
};

TEST_F(StoryboardTest, ViewsInstalledBySizeClassFollowTheWindowsWidth) {
    kit::StoryboardRegistry::shared().registerClass<Sized>("Sized");
    auto board = kit::Storyboard::fromString(R"(<storyboard><scene id="s" class="Sized"><view>
      <view tag="1" installed="compact"/>
      <view tag="2" installed="regular"/>
      <view tag="3"/>
    </view></scene></storyboard>)");
    kit::Window window;
    window.resize({1100, 700});
    auto screen = std::dynamic_pointer_cast<Sized>(board->instantiateViewController("s"));
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    // At a width of 1100 the compact view must be hidden by the time viewDidLoad runs. The full
    // log is compared, so an extra trait change during the first showing would fail the test.
    EXPECT_EQ(screen->log, (std::vector<std::string>{"load:wide", "appear:wide"}));
    // Either way the screen sees the views as they will be shown, and other views are left alone.
    window.resize({500, 700});
    // At a width of 500 the size class turns compact and the two views swap. The callback already
    // sees the new state, so a screen can rely on isHidden inside traitCollectionDidChange.
    EXPECT_EQ(screen->log.back(), "traits:narrow");
    EXPECT_FALSE(screen->view(3)->isHidden());
    window.resize({1000, 700});
    EXPECT_EQ(screen->log.back(), "traits:wide");

    EXPECT_THROW(
        kit::Storyboard::fromString(
            R"(<storyboard><scene id="s"><view><view installed="sometimes"/></view></scene></storyboard>)"),
        kit::StoryboardError);
    // A cell's views have no screen to follow.
    auto cells = kit::Storyboard::fromString(R"(<storyboard><scene id="n" class="Names"><view>
        <tableView outlet="tableView"><prototypeCell reuseIdentifier="X"><view installed="compact"/></prototypeCell></tableView>
        </view></scene></storyboard>)");
    auto names = std::dynamic_pointer_cast<Names>(cells->instantiateViewController("n"));
    names->loadViewIfNeeded();
    // Here the XML loads and so does the screen's view. The error comes only when a cell is built
    // from the prototype, so it would stay unnoticed until the table asks for one.
    EXPECT_THROW(names->tableView->dequeueReusableCell("X"), kit::StoryboardError);
}
