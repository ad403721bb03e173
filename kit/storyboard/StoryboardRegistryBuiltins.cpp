/*
 * Fills the registry with the kit's own classes, the factories that turn element tags into
 * objects, and the connectors that hook an element's action to its control. A factory creates the
 * object, sets what its tag's attributes give and leaves the object's defaults where an attribute
 * is absent. Bars and tables also build children through the shared build, which supplies the
 * owner screen, the parent view and the views already built under an id. Data sources and
 * delegates of tables and collections are checked at once but connected through the build's later
 * queue.
 */
#include "kit/storyboard/StoryboardRegistry.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SideMenuNavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/StoryboardError.h"
#include "kit/controllers/TableViewController.h"
#include "kit/controllers/ViewController.h"
#include "kit/foundation/LocalizedString.h"
#include "kit/storyboard/detail/StoryboardAttributes.h"
#include "kit/storyboard/detail/StoryboardBuild.h"
#include "kit/storyboard/detail/StoryboardElement.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutConstraint.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/SegmentedControlAppearance.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Toolbar.h"
#include "kit/ui/View.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/CollectionViewCell.h"
#include "kit/ui/lists/TableView.h"

#include <sstream>

// The elements, classes and action connectors every storyboard can use.

namespace kit {

namespace {

using storyboard::lookupName;
using storyboard::Named;
using storyboard::parseBool;
using storyboard::parseColor;
using storyboard::parseName;
using storyboard::parseNumber;

// A text attribute given as is ("title") or as a localisation key ("titleKey").
std::optional<std::string> text(const StoryboardElement& e, const std::string& name) {
    // The key form is tried first: for "title", a titleKey attribute wins over title when both are
    // present. No value means neither was given, so a caller can keep its default, while an empty
    // text still counts as given.
    if (auto* key = e.attribute(name + "Key"))
        return localizedString(*key);
    if (auto* plain = e.attribute(name))
        return *plain;
    return std::nullopt;
}

// Null means the attribute is absent. A name that finds no image throws, so a misspelt one does
// not pass as "no image". The rendering attribute's name is built from the image's own:
// "selectedImage" is paired with "selectedImageRendering", and a value other than "template"
// leaves the image as found.
std::shared_ptr<Image> image(const StoryboardElement& e, const std::string& name) {
    auto* value = e.attribute(name);
    if (!value)
        return nullptr;
    auto found = Image::named(*value);
    if (!found)
        throw StoryboardError("no image named '" + *value + "'");
    if (e.attributeOr(name + "Rendering", "") == "template")
        return found->withRenderingMode(Image::RenderingMode::AlwaysTemplate);
    return found;
}

constexpr Named<TextAlignment> textAlignments[] = {{"left", TextAlignment::Left},
                                                   {"center", TextAlignment::Center},
                                                   {"right", TextAlignment::Right},
                                                   {"justified", TextAlignment::Justified},
                                                   {"natural", TextAlignment::Natural}};

using ConstraintAttribute = LayoutConstraint::Attribute;
constexpr Named<ConstraintAttribute> constraintAttributes[] = {
    {"width", ConstraintAttribute::Width},     {"height", ConstraintAttribute::Height},
    {"top", ConstraintAttribute::Top},         {"leading", ConstraintAttribute::Leading},
    {"bottom", ConstraintAttribute::Bottom},   {"trailing", ConstraintAttribute::Trailing},
    {"centerX", ConstraintAttribute::CenterX}, {"centerY", ConstraintAttribute::CenterY}};

// Other content modes are ignored: the view keeps its default.
constexpr Named<ImageView::ContentMode> contentModes[] = {
    {"aspectFit", ImageView::ContentMode::ScaleAspectFit},
    {"aspectFill", ImageView::ContentMode::ScaleAspectFill},
    {"center", ImageView::ContentMode::Center}};

// Other values make an item from the image or title.
constexpr Named<BarButtonItem::SystemItem> systemItems[] = {
    {"done", BarButtonItem::SystemItem::Done},
    {"cancel", BarButtonItem::SystemItem::Cancel},
    {"flexibleSpace", BarButtonItem::SystemItem::FlexibleSpace}};

// Other styles are plain.
constexpr Named<TableView::Style> tableStyles[] = {{"plain", TableView::Style::Plain},
                                                   {"grouped", TableView::Style::Grouped},
                                                   {"insetGrouped", TableView::Style::InsetGrouped}};

// Null means the attribute is absent, which callers treat as a valid case. An id whose object is
// not a view throws just like an unknown id. The returned pointer does not keep the view alive.
View* viewById(StoryboardBuild& build, const StoryboardElement& e, const std::string& attribute) {
    auto* id = e.attribute(attribute);
    if (!id)
        return nullptr;
    auto view = build.objectWithId(*id).view();
    if (!view)
        throw StoryboardError("constraint names unknown view '" + *id +
                              "' (views come before their constraints)");
    return view.get();
}

// The element's owner screen as the role its attribute (delegate="owner") gives it.
template <typename Role>
Role* ownerAs(StoryboardBuild& build, const std::string& element, const std::string& role) {
    // The cast is made at run time because the build knows its owner just as a ViewController, and
    // the role is an interface the app's class may add. An owner without a controller casts to
    // null and so throws too.
    auto* owner = dynamic_cast<Role*>(build.owner().controller);
    if (!owner)
        throw StoryboardError("the owner of a " + element + " with " + role + "=\"owner\" cannot be its " +
                              role);
    return owner;
}

// The items a bar element holds, built (and bound) in file order.
template <typename Item>
std::vector<std::shared_ptr<Item>> childItems(const StoryboardElement& e, StoryboardBuild& build,
                                              const std::string& tag) {
    // Children with other tags are skipped, and so is a child whose object is not an Item, so the
    // result can be shorter than the element's list of children.
    std::vector<std::shared_ptr<Item>> items;
    for (auto& child : e.children)
        if (child.tag == tag)
            if (auto item = build.build(child).as<Item>())
                items.push_back(item);
    return items;
}

} // namespace

// Runs from the registry's constructor, before an app can register anything. A later registration
// under the same name or tag replaces the one made here. For a class it starts from an empty
// entry, so outlets such as tableView must then be declared again or inherited.
void StoryboardRegistry::registerBuiltins() {
    // registerClass picks the maker from the C++ type: screens get makeController, classes derived
    // from TableViewCell get makeCell with a style and a reuse identifier, and other classes get
    // makeView. The makers not chosen stay empty.
    registerClass<ViewController>("ViewController");
    registerClass<NavigationController>("NavigationController");
    registerClass<SplitViewController>("SplitViewController");
    // An app class that names "TableViewController" in inherits() gets this outlet too, because
    // the lookup follows base names.
    registerClass<TableViewController>("TableViewController")
        .outlet("tableView", &TableViewController::tableView);
    registerClass<TableViewCell>("TableViewCell");
    registerClass<CollectionViewCell>("CollectionViewCell");
    registerClass<CollectionReusableView>("CollectionReusableView");
    registerClass<SideMenuNavigationController>("SideMenuNavigationController");

    // A plain view has no attributes of its own. Those common to all views, such as frame and tag,
    // are not read by the factories here but by applyViewAttributes.
    registerElement("view", [](const StoryboardElement&, StoryboardBuild&) {
        return StoryboardObject::of(std::make_shared<View>());
    });
    registerElement("label", [](const StoryboardElement& e, StoryboardBuild&) {
        auto label = std::make_shared<Label>();
        if (auto t = text(e, "text"))
            label->setText(*t);
        if (auto* v = e.attribute("textAlignment"))
            label->setTextAlignment(parseName(*v, textAlignments, "text alignment"));
        // The cast cuts off a fraction, so "2.9" gives 2 lines.
        if (auto* v = e.attribute("numberOfLines"))
            label->setNumberOfLines(int(parseNumber(*v)));
        if (auto* v = e.attribute("textColor"))
            label->setTextColor(parseColor(*v));
        // The bold attribute counts only together with fontSize. Without a size the label keeps
        // its default font, even with bold="true".
        if (auto* v = e.attribute("fontSize"))
            label->setFont(e.attributeOr("bold", "false") == "true" ? Font::boldSystemFont(parseNumber(*v))
                                                                    : Font::systemFont(parseNumber(*v)));
        if (auto* v = e.attribute("adjustsFontSizeToFitWidth"))
            label->setAdjustsFontSizeToFitWidth(parseBool(*v));
        if (auto* v = e.attribute("minimumScaleFactor"))
            label->setMinimumScaleFactor(parseNumber(*v));
        return StoryboardObject::of(label);
    });
    registerElement("button", [](const StoryboardElement& e, StoryboardBuild&) {
        // The type is passed at construction. A missing buttonType, or one other than "system",
        // makes a custom button.
        auto button = std::make_shared<Button>(e.attributeOr("buttonType", "custom") == "system"
                                                   ? Button::ButtonType::System
                                                   : Button::ButtonType::Custom);
        if (auto t = text(e, "title"))
            button->setTitle(*t);
        if (auto i = image(e, "image"))
            button->setImage(i);
        if (auto i = image(e, "backgroundImage"))
            button->setBackgroundImage(i);
        if (auto i = image(e, "selectedBackgroundImage"))
            button->setBackgroundImage(i, Control::Selected);
        return StoryboardObject::of(button);
    });
    registerElement("imageView", [](const StoryboardElement& e, StoryboardBuild&) {
        auto view = std::make_shared<ImageView>();
        if (auto i = image(e, "image"))
            view->setImage(i);
        // A missing attribute is looked up as an empty name, which is not in the table, so it
        // takes the same path as an unknown mode.
        if (auto mode = lookupName(e.attributeOr("contentMode", ""), contentModes))
            view->setContentMode(*mode);
        return StoryboardObject::of(view);
    });
    registerElement("switch", [](const StoryboardElement& e, StoryboardBuild&) {
        auto control = std::make_shared<Switch>();
        if (auto* v = e.attribute("on"))
            control->setOn(parseBool(*v));
        return StoryboardObject::of(control);
    });
    registerElement("segmentedControl", [](const StoryboardElement& e, StoryboardBuild&) {
        std::vector<std::string> titles;
        // Titles are split at '|': "Day|Week|Month" gives three segments, "A||B" gives three with
        // an empty one in the middle, and "A|" gives one. A missing attribute gives none.
        std::stringstream in(e.attributeOr("segments", ""));
        for (std::string title; std::getline(in, title, '|');)
            titles.push_back(title);
        auto control = std::make_shared<SegmentedControl>(titles);
        // The shared appearance is read when the control is built. It is set before the element's
        // common view attributes can be applied to the finished control, so a tintColor given
        // there comes later.
        if (auto tint = SegmentedControlAppearance::appearance().tintColor)
            control->setTintColor(tint);
        if (auto* v = e.attribute("selectedSegmentIndex"))
            control->setSelectedSegmentIndex(int(parseNumber(*v)));
        return StoryboardObject::of(control);
    });
    registerElement("searchBar", [](const StoryboardElement& e, StoryboardBuild&) {
        auto bar = std::make_shared<SearchBar>();
        if (auto t = text(e, "placeholder"))
            bar->setPlaceholder(*t);
        return StoryboardObject::of(bar);
    });
    registerElement("barButtonItem", [](const StoryboardElement& e, StoryboardBuild& build) {
        std::shared_ptr<BarButtonItem> item;
        // The order of the tests is the order of preference: system item, image, title. With
        // systemItem="done" and title="Save" the title is not even read. An image name that is not
        // found throws and does not fall back to the title, and an item with none of the three
        // gets an empty title.
        if (auto system = lookupName(e.attributeOr("systemItem", ""), systemItems))
            item = std::make_shared<BarButtonItem>(*system);
        else if (auto i = image(e, "image"))
            item = std::make_shared<BarButtonItem>(i);
        else
            item = std::make_shared<BarButtonItem>(text(e, "title").value_or(""));
        if (auto* v = e.attribute("keyboardShortcut"))
            item->setKeyboardShortcut(*v);
        // selectionSegue="...": choosing the item starts that segue of the screen, the item as sender.
        if (auto* segue = e.attribute("selectionSegue")) {
            // The segue is started on the screen itself, so an owner without a controller has
            // nothing to start it on.
            auto* screen = build.owner().controller;
            if (!screen)
                throw StoryboardError("only a screen's bar button items can start segues");
            // The screen is captured as a raw pointer, so the item's action must not run after the
            // screen is gone. The identifier is copied, so the closure does not depend on the
            // element it was read from.
            item->setAction([screen, identifier = *segue](BarButtonItem& sender) {
                screen->triggerSegue(identifier, &sender);
            });
        }
        return StoryboardObject::of(item);
    });
    registerElement("toolbar", [](const StoryboardElement& e, StoryboardBuild& build) {
        auto bar = std::make_shared<Toolbar>();
        bar->setItems(childItems<BarButtonItem>(e, build, "barButtonItem"));
        return StoryboardObject::of(bar);
    });
    registerElement("tabBarItem", [](const StoryboardElement& e, StoryboardBuild&) {
        // The tag is read here because it goes into the item's constructor. A missing one counts
        // as 0, and a missing image is passed as null.
        auto item = std::make_shared<TabBarItem>(text(e, "title").value_or(""), image(e, "image"),
                                                 int(parseNumber(e.attributeOr("tag", "0"))));
        if (auto i = image(e, "selectedImage"))
            item->setSelectedImage(i);
        return StoryboardObject::of(item);
    });
    registerElement("tabBar", [](const StoryboardElement& e, StoryboardBuild& build) {
        auto bar = std::make_shared<TabBar>();
        auto items = childItems<TabBarItem>(e, build, "tabBarItem");
        bar->setItems(items);
        // The first item in the file starts out selected. The check is needed because front() on
        // an empty vector is undefined. The delegate is set further down, so it cannot be told of
        // this first selection.
        if (!items.empty())
            bar->setSelectedItem(items.front().get());
        // delegate="owner": the screen, when it is a tab bar delegate.
        if (e.attributeOr("delegate", "") == "owner") {
            // Set at once, while the scene may still be under construction, unlike the delegates
            // of tables and collections.
            bar->setDelegate(ownerAs<TabBarDelegate>(build, "tab bar", "delegate"));
        }
        return StoryboardObject::of(bar);
    });
    // <tableView style="grouped" rowHeight="44" separatorStyle="none" dataSource="owner" delegate="owner">
    //   <tableHeaderView><view .../></tableHeaderView> <prototypeCell .../> </tableView>
    registerElement("tableView", [](const StoryboardElement& e, StoryboardBuild& build) {
        // Two defaults meet here: attributeOr covers a missing style, and value_or covers a name
        // that is not in the table.
        auto table = std::make_shared<TableView>(
            lookupName(e.attributeOr("style", "plain"), tableStyles).value_or(TableView::Style::Plain));
        // "automatic" has to be recognised before parsing, because parseNumber accepts numbers
        // only. So "44" gives a fixed height of 44 and "automatic" the table's special constant.
        if (auto* v = e.attribute("rowHeight"))
            table->setRowHeight(*v == "automatic" ? TableView::AutomaticDimension : parseNumber(*v));
        if (auto* v = e.attribute("estimatedRowHeight"))
            table->setEstimatedRowHeight(parseNumber(*v));
        if (e.attributeOr("separatorStyle", "") == "none")
            table->setSeparatorStyle(TableView::SeparatorStyle::None);
        if (auto* v = e.attribute("scrollEnabled"))
            table->setScrollEnabled(parseBool(*v));
        for (auto& child : e.children) {
            // Only the header and footer wrappers are handled in this loop. Other children, such
            // as prototype cells, are passed over and not marked as consumed.
            if (child.tag != "tableHeaderView" && child.tag != "tableFooterView")
                continue;
            // The wrapper just says where its view goes and has no factory among these, so it is
            // marked as dealt with and its single child is built in its place.
            build.markConsumed(&child);
            // Must come before front() below, which needs at least one child. A second view would
            // have no slot to go to.
            if (child.children.size() != 1)
                throw StoryboardError("<" + child.tag + "> holds exactly one view");
            auto view = build.build(child.children.front()).view();
            if (child.tag == "tableHeaderView")
                table->setTableHeaderView(view);
            else
                table->setTableFooterView(view);
        }
        // Connected once the whole scene is built, so that the table asks an owner whose
        // outlets are all bound.
        if (e.attributeOr("dataSource", "") == "owner") {
            // The owner is checked now, so a screen of the wrong class fails here and not when the
            // queue runs. The closure holds plain pointers, so both the table and the owner must
            // still exist when it is run.
            auto* source = ownerAs<TableViewDataSource>(build, "table", "dataSource");
            build.later([table = table.get(), source] { table->setDataSource(source); });
        }
        if (e.attributeOr("delegate", "") == "owner") {
            auto* delegate = ownerAs<TableViewDelegate>(build, "table", "delegate");
            build.later([table = table.get(), delegate] { table->setDelegate(delegate); });
        }
        return StoryboardObject::of(table);
    });
    // <collectionView itemSize="150 200" minimumLineSpacing="10" minimumInteritemSpacing="10"
    // headerReferenceSize="0 50" sectionInset="8 8 8 8"> with
    // <prototypeCell> and <prototypeHeader> children.
    registerElement("collectionView", [](const StoryboardElement& e, StoryboardBuild& build) {
        auto collection = std::make_shared<CollectionView>();
        // Taken by reference, so that the assignments below change the collection's own layout and
        // not a copy.
        auto& layout = collection->collectionViewLayout();
        // A size has two numbers but parseRect wants four, so a zero origin is put in front: "150
        // 200" becomes "0 0 150 200", of which the size, 150 by 200, is kept.
        if (auto* v = e.attribute("itemSize"))
            layout.itemSize = storyboard::parseRect("0 0 " + *v).size;
        if (auto* v = e.attribute("minimumLineSpacing"))
            layout.minimumLineSpacing = parseNumber(*v);
        if (auto* v = e.attribute("minimumInteritemSpacing"))
            layout.minimumInteritemSpacing = parseNumber(*v);
        if (auto* v = e.attribute("headerReferenceSize"))
            layout.headerReferenceSize = storyboard::parseRect("0 0 " + *v).size;
        // The rect merely carries four numbers here, and they go into the inset in file order: "1
        // 2 3 4" is read as x 1, y 2, width 3, height 4 and gives {1, 2, 3, 4}.
        if (auto* v = e.attribute("sectionInset")) {
            auto r = storyboard::parseRect(*v);
            layout.sectionInset = {r.x(), r.y(), r.width(), r.height()};
        }
        // As for the table: connected once the scene is built.
        if (e.attributeOr("dataSource", "") == "owner") {
            auto* source = ownerAs<CollectionViewDataSource>(build, "collection view", "dataSource");
            build.later([collection = collection.get(), source] { collection->setDataSource(source); });
        }
        if (e.attributeOr("delegate", "") == "owner") {
            // The owner must implement the flow layout delegate. One that has just a more general
            // delegate type is refused.
            auto* delegate = ownerAs<CollectionViewDelegateFlowLayout>(build, "collection view", "delegate");
            build.later([collection = collection.get(), delegate] { collection->setDelegate(delegate); });
        }
        return StoryboardObject::of(collection);
    });
    // <constraint attribute="height" constant="0" item="id" toItem="id"/>: placed in the view that
    // applies it; the item defaults to that view.
    registerElement("constraint", [](const StoryboardElement& e, StoryboardBuild& build) {
        View* owner = build.parentView();
        if (!owner)
            throw StoryboardError("a constraint must be inside a view");
        // With attribute="height" constant="50" and no ids, the constraint is on the enclosing
        // view itself, with 50 as its constant and null as the second view.
        View* item = viewById(build, e, "item");
        if (!item)
            item = owner;
        auto constraint = std::make_shared<LayoutConstraint>(
            item, parseName(e.attributeOr("attribute", ""), constraintAttributes, "constraint attribute"),
            parseNumber(e.attributeOr("constant", "0")), viewById(build, e, "toItem"));
        // The view receives the same constraint that is returned, so an outlet bound to it reaches
        // the one in use and can change it later.
        owner->addConstraint(constraint);
        return StoryboardObject::of(constraint);
    });

    // The outer call fixes the event mask and returns the connector, so one piece of code serves
    // controls that fire on different events.
    auto controlConnector = [](unsigned events) {
        return [events](const StoryboardObject& object, StoryboardRegistry::Action action) {
            // An object that is not a control is left unconnected. The sender is cast to View*
            // before it is wrapped, because std::any gives back only the exact type stored: a
            // handler must ask for View*, and asking for Button* or Control* would fail.
            if (auto control = object.as<Control>())
                control->addAction(
                    events, [action](Control* sender) { action(std::any(static_cast<View*>(sender))); });
        };
    };
    registerActionConnector("button", controlConnector(Control::TouchUpInside));
    registerActionConnector("switch", controlConnector(Control::ValueChanged));
    registerActionConnector("segmentedControl", controlConnector(Control::ValueChanged));
    registerActionConnector(
        "barButtonItem", [](const StoryboardObject& object, StoryboardRegistry::Action action) {
            // A bar button item takes its handler directly, without an event mask. The sender is
            // stored as BarButtonItem*, not View*, so a handler shared with a button has to try
            // both types.
            if (auto item = object.as<BarButtonItem>())
                item->setAction([action](BarButtonItem& sender) { action(std::any(&sender)); });
        });
}

} // namespace kit
