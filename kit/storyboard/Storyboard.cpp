/*
 * Turns storyboard XML into controllers, view trees, cells and segues. The XML is parsed into one
 * element tree, which the storyboard keeps together with a map from scene id to element, and the
 * tree is validated against the class registry before the storyboard is handed out. Instantiating
 * a scene makes its controller and bar items; its view tree is built by a separate call. Views,
 * table cells and collection items all go through buildHierarchy, and bindElement ties each built
 * object to the outlets and actions of its owner. Prototype cells are only registered as factories
 * at that point, and these read the element tree again whenever a cell is wanted.
 */
#include "kit/storyboard/Storyboard.h"

#include "kit/controllers/NavigationController.h"
#include "kit/controllers/SplitViewController.h"
#include "kit/controllers/StoryboardError.h"
#include "kit/controllers/ViewController.h"
#include "kit/controllers/detail/ViewControllerView.h"
#include "kit/foundation/Bundle.h"
#include "kit/storyboard/StoryboardRegistry.h"
#include "kit/storyboard/detail/StoryboardAttributes.h"
#include "kit/storyboard/detail/StoryboardBuild.h"
#include "kit/storyboard/detail/StoryboardElement.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/View.h"
#include "kit/ui/lists/CollectionView.h"
#include "kit/ui/lists/CollectionViewCell.h"
#include "kit/ui/lists/TableView.h"
#include "kit/ui/lists/TableViewCell.h"

#include <fstream>
#include <sstream>

namespace kit {

namespace {

// Children of a view element that are not built as its subviews.
bool isStructural(const std::string& tag) {
    return tag == "segue" || tag == "child" || tag == "navigationItem";
}

// installed="compact" or installed="regular": the horizontal size class a view is shown in.
TraitCollection::SizeClass installedSizeClass(const std::string& text) {
    static constexpr storyboard::Named<TraitCollection::SizeClass> sizeClasses[] = {
        {"compact", TraitCollection::SizeClass::compact}, {"regular", TraitCollection::SizeClass::regular}};
    // Any other text makes parseName throw a StoryboardError without a position; validateElement
    // catches it and puts the file and line in front.
    return storyboard::parseName(text, sizeClasses, "size class");
}

// Searches depth first, the element itself before its children, and gives the first match in
// document order. Segues may sit at any depth, so callers pass the whole scene. The pointer refers
// into the storyboard's element tree and is valid only as long as that tree.
const StoryboardElement* findSegue(const StoryboardElement& element, const std::string& identifier) {
    if (element.tag == "segue" && element.attributeOr("identifier", "") == identifier)
        return &element;
    for (auto& child : element.children)
        if (auto* found = findSegue(child, identifier))
            return found;
    return nullptr;
}

} // namespace

// The match must be one of the listed names. A segue with no kind attribute arrives here as an
// empty text and is refused like any unknown kind, so there is no default kind.
StoryboardSegue::Kind StoryboardSegue::kindFromString(const std::string& text) {
    static constexpr storyboard::Named<Kind> kinds[] = {
        {"show", Kind::show},       {"showDetail", Kind::showDetail}, {"modal", Kind::modal},
        {"popover", Kind::popover}, {"drawer", Kind::drawer},         {"preview", Kind::preview}};
    if (auto kind = storyboard::lookupName(text, kinds))
        return *kind;
    throw StoryboardError("unknown segue kind '" + text + "'");
}

// Gives a newly parsed storyboard on each call; nothing is cached here, so two calls with one name
// share no element tree.
std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) {
    auto path = Bundle::main().pathForResource(name, "storyboard");
    if (!path)
        throw StoryboardError("no storyboard named '" + name + "' among the resources");
    return fromFile(*path);
}

// The path also serves as the source name, so the positions in later error messages point at this
// file.
std::shared_ptr<Storyboard> Storyboard::fromFile(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        throw StoryboardError("cannot read storyboard " + path);
    std::stringstream text;
    text << in.rdbuf();
    return fromString(text.str(), path);
}

// The one place in this code where a storyboard is constructed: parse, index the scenes, set the
// self reference, validate. An exception in any of these steps means the caller gets no storyboard
// at all, so the instantiating methods can count on what validation has checked.
std::shared_ptr<Storyboard> Storyboard::fromString(const std::string& xml, const std::string& sourceName) {
    std::shared_ptr<Storyboard> storyboard(
        new Storyboard(StoryboardElement::parse(xml, sourceName), sourceName));
    // The constructor cannot set this, because no shared pointer owns the object yet. It is a weak
    // reference, since a strong one would keep the storyboard alive for ever. Controllers and cell
    // factories get their strong references by locking it.
    storyboard->self_ = storyboard;
    storyboard->validate();
    return storyboard;
}

// The scene map holds plain pointers into root_->children, so that list must not be changed or
// copied elsewhere once the map is filled. The checks here cover the outer shape only; what is
// inside a scene is left to validate, which needs the finished map to look up ids.
Storyboard::Storyboard(StoryboardElement root, std::string sourceName)
    : root_(std::make_shared<StoryboardElement>(std::move(root))), sourceName_(std::move(sourceName)) {
    if (root_->tag != "storyboard")
        throw StoryboardError(sourceName_ + ": the root element must be <storyboard>");
    // Empty means that the storyboard has no initial scene, which is allowed.
    initialScene_ = root_->attributeOr("initialScene", "");
    for (auto& scene : root_->children) {
        if (scene.tag != "scene")
            throw StoryboardError(where(scene) + "only <scene> elements may be at the top");
        auto* id = scene.attribute("id");
        if (!id)
            throw StoryboardError(where(scene) + "a scene needs an id");
        // emplace leaves the first entry in place and reports false for a second scene with the
        // same id, which is an error rather than an override.
        if (!scenes_.emplace(*id, &scene).second)
            throw StoryboardError(where(scene) + "two scenes with the id '" + *id + "'");
    }
}

std::string Storyboard::where(const StoryboardElement& element) const {
    return sourceName_ + ":" + std::to_string(element.line) + ": ";
}

// Checks every scene, including those that are never shown, so a misspelt class or id fails at
// load and not when a user first reaches the screen. The classes must therefore be in the shared
// registry before a storyboard is loaded.
void Storyboard::validate() const {
    auto& registry = StoryboardRegistry::shared();
    if (!initialScene_.empty() && !hasScene(initialScene_))
        throw StoryboardError(sourceName_ + ": unknown initial scene '" + initialScene_ + "'");
    for (auto& [id, scene] : scenes_) {
        auto className = scene->attributeOr("class", "ViewController");
        auto* entry = registry.find(className);
        if (!entry || !entry->makeController)
            throw StoryboardError(where(*scene) + "unknown screen class '" + className + "'");
        if (auto* root = scene->attribute("root"); root && !hasScene(*root))
            throw StoryboardError(where(*scene) + "unknown root scene '" + *root + "'");
        // Runs on the scene as a whole, before its children are checked one by one, because a cell
        // may name a segue that stands elsewhere in the scene.
        validateSelectionSegues(*scene, *scene);
        for (auto& child : scene->children) {
            if (child.tag == "child" && !hasScene(child.attributeOr("scene", "")))
                throw StoryboardError(where(child) + "unknown child scene '" +
                                      child.attributeOr("scene", "") + "'");
            // The class is passed twice: as the owner of outlets and actions, and as the screen.
            // The two part only inside a prototype, where the cell's class becomes the owner.
            if (child.tag != "child")
                validateElement(child, className, className);
        }
    }
}

void Storyboard::validateSelectionSegues(const StoryboardElement& scene,
                                         const StoryboardElement& element) const {
    // A missing attribute is fine, but one that is present must name a segue somewhere in the same
    // scene. For example, commit="open" needs a segue with the identifier "open" in that scene.
    for (const char* name : {"selectionSegue", "previewSegue", "commit"})
        if (auto* segue = element.attribute(name); segue && !findSegue(scene, *segue))
            throw StoryboardError(where(element) + "no segue '" + *segue + "' in the scene");
    // findSegue cannot give null here, because the loop above has already thrown for a
    // previewSegue that names no segue. Keep the two checks in this order.
    if (auto* segue = element.attribute("previewSegue"))
        if (findSegue(scene, *segue)->attributeOr("kind", "") != "preview")
            throw StoryboardError(where(element) + "the segue '" + *segue + "' is no preview segue");
    for (auto& child : element.children)
        validateSelectionSegues(scene, child);
}

// Walks down the tree with two classes in hand: ownerClass, which changes on entering a prototype,
// and sceneClass, which stays the same. The element itself is checked against the owner outside
// it; only its children see the new one.
void Storyboard::validateElement(const StoryboardElement& element, const std::string& ownerClass,
                                 const std::string& sceneClass) const {
    auto& registry = StoryboardRegistry::shared();
    if (element.tag == "segue") {
        // Called only for its exception; the kind is parsed again when the segue is made.
        StoryboardSegue::kindFromString(element.attributeOr("kind", ""));
        if (!element.attribute("identifier"))
            throw StoryboardError(where(element) + "a segue needs an identifier");
        if (!hasScene(element.attributeOr("destination", "")))
            throw StoryboardError(where(element) + "unknown segue destination '" +
                                  element.attributeOr("destination", "") + "'");
        return;
    }
    // These tags group or describe other elements and need no factory in the registry. Any other
    // tag must have one, since buildHierarchy makes objects through it.
    bool wrapper = element.tag == "navigationItem" || element.tag == "prototypeCell" ||
                   element.tag == "prototypeHeader" || element.tag == "tableHeaderView" ||
                   element.tag == "tableFooterView";
    if (!wrapper && !registry.element(element.tag))
        throw StoryboardError(where(element) + "unknown element <" + element.tag + ">");
    if (auto* installed = element.attribute("installed"))
        try {
            // The result is dropped: this only tries the text out, so that a bad value is reported
            // at load with its position.
            installedSizeClass(*installed);
        } catch (const StoryboardError& error) {
            throw StoryboardError(where(element) + error.what());
        }
    if (auto* outlet = element.attribute("outlet"); outlet && !registry.hasOutlet(ownerClass, *outlet))
        throw StoryboardError(where(element) + "unknown outlet '" + *outlet + "' of " + ownerClass);
    if (auto* action = element.attribute("action")) {
        // Controls of a prototype cell send to the cell when it has the action, else to the screen.
        if (!registry.hasAction(ownerClass, *action) && !registry.hasAction(sceneClass, *action))
            throw StoryboardError(where(element) + "unknown action '" + *action + "' of " + ownerClass);
        // bindElement dereferences this connector without a test, so an element with an action
        // must be refused here when its tag has none.
        if (!registry.actionConnector(element.tag))
            throw StoryboardError(where(element) + "<" + element.tag + "> cannot send actions");
    }
    // Inside a prototype, outlets belong to the cell and not to the screen. With class="NameCell",
    // an outlet on a label in the prototype is looked up in NameCell.
    std::string childOwner = ownerClass;
    if (element.tag == "prototypeCell" || element.tag == "prototypeHeader") {
        childOwner = element.attributeOr("class", element.tag == "prototypeHeader" ? "CollectionReusableView"
                                                                                   : "TableViewCell");
        auto* entry = registry.find(childOwner);
        // A prototypeCell can stand in a table or in a collection, and those use different makers,
        // so having either one is enough here. makeCell and makeReusableView each check for the
        // maker they need.
        if (!entry || (!entry->makeCell && !entry->makeView))
            throw StoryboardError(where(element) + "unknown cell class '" + childOwner + "'");
        if (!element.attribute("reuseIdentifier"))
            throw StoryboardError(where(element) + "a prototype cell needs a reuseIdentifier");
    }
    for (auto& child : element.children)
        validateElement(child, childOwner, sceneClass);
}

// Null when the storyboard names no initial scene; that is not an error.
std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const {
    if (initialScene_.empty())
        return nullptr;
    return instantiateViewController(initialScene_);
}

// Identifiers written in the XML have been validated, but callers may pass one of their own, so a
// miss throws.
const StoryboardElement& Storyboard::sceneElement(const std::string& identifier) const {
    auto it = scenes_.find(identifier);
    if (it == scenes_.end())
        throw StoryboardError(sourceName_ + ": no scene with the identifier '" + identifier + "'");
    return *it->second;
}

// Makes a new controller on each call. Its view is not built here; makeSceneView does that. Child
// scenes are instantiated by recursion, so they are complete, with awakeFromNib called, before
// their container gets them.
std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) const {
    const StoryboardElement& scene = sceneElement(identifier);
    auto className = scene.attributeOr("class", "ViewController");
    // Neither the entry nor its maker is tested, since validate has refused every scene whose
    // class lacks them.
    auto controller = StoryboardRegistry::shared().find(className)->makeController();
    // Comes before any other setup, so that the controller knows its storyboard and scene id from
    // then on. The strong reference passed here comes from the weak self_.
    adopt(*controller, self_.lock(), identifier);
    if (auto* title = scene.attribute("title"))
        controller->setTitle(*title);
    if (auto* size = scene.attribute("preferredContentSize")) {
        // The attribute holds just a width and a height, and the zeros complete it to a rectangle:
        // "320 480" is parsed as "0 0 320 480", of which only the size 320 by 480 is used.
        auto r = storyboard::parseRect("0 0 " + *size);
        controller->preferredContentSize = r.size;
    }
    // Items of the navigation bar belong to the screen, not to its view: bound at once.
    if (auto* item = scene.child("navigationItem")) {
        StoryboardOwner owner{controller.get(), nullptr};
        StoryboardBuild build(owner, [&](const StoryboardElement& e) {
            return StoryboardObject::of(buildView(e, owner, className, controller.get()));
        });
        if (auto* title = item->attribute("title"))
            controller->navigationItem().setTitle(*title);
        std::vector<std::shared_ptr<BarButtonItem>> left, right;
        for (auto& child : item->children) {
            auto* factory = StoryboardRegistry::shared().element(child.tag);
            auto object = (*factory)(child, build);
            // The controller is given the object's owner for every child, also for one that is not
            // a bar button and so ends up in neither list.
            retain(*controller, object.owner());
            bindElement(child, object, owner, className);
            // Buttons without a placement go to the right, as does any value other than "left".
            // Each side keeps document order.
            if (auto bar = object.as<BarButtonItem>())
                (child.attributeOr("placement", "right") == "left" ? left : right).push_back(bar);
        }
        // A side without buttons is not set at all, so whatever the controller put there itself
        // stays.
        if (!left.empty())
            controller->navigationItem().setLeftBarButtonItems(left);
        if (!right.empty())
            controller->navigationItem().setRightBarButtonItems(right);
    }
    if (auto* nav = dynamic_cast<NavigationController*>(controller.get())) {
        if (auto* root = scene.attribute("root"))
            nav->setViewControllers({instantiateViewController(*root)}, false);
    }
    if (auto* split = dynamic_cast<SplitViewController*>(controller.get())) {
        std::vector<std::shared_ptr<ViewController>> children;
        for (auto& child : scene.children)
            if (child.tag == "child")
                children.push_back(instantiateViewController(child.attributeOr("scene", "")));
        split->setViewControllers(children);
    }
    // Last, so that the controller finds its title, bar items and child controllers in place. Its
    // view is not part of this.
    controller->awakeFromNib();
    return controller;
}

// Called once per built object, after its children have been built and bound. The registry is
// asked by class name and does the typed work; a false or empty answer means that the object or
// the owner does not fit, and that is an error.
void Storyboard::bindElement(const StoryboardElement& element, const StoryboardObject& object,
                             const StoryboardOwner& owner, const std::string& ownerClass) const {
    auto& registry = StoryboardRegistry::shared();
    if (auto* outlet = element.attribute("outlet")) {
        if (!registry.bindOutlet(ownerClass, *outlet, owner, object))
            throw StoryboardError(where(element) + "outlet '" + *outlet + "' of " + ownerClass +
                                  " cannot take a <" + element.tag + ">");
    }
    if (auto* action = element.attribute("action")) {
        // The owner's own class comes first. The screen is tried only when that class lacks the
        // action and the owner is a cell with a controller from this very storyboard, since the
        // scene id is looked up here. The screen's handler gets an owner without a view, so it is
        // bound to the controller. Collection items have no controller and so no such fallback.
        auto handler = registry.action(ownerClass, *action, owner);
        // A prototype cell's control whose cell lacks the action sends it to the cell's screen.
        if (!registry.hasAction(ownerClass, *action) && owner.view && owner.controller &&
            owner.controller->storyboard() == this)
            handler = registry.action(
                sceneElement(sceneOf(*owner.controller)).attributeOr("class", "ViewController"), *action,
                StoryboardOwner{owner.controller, nullptr});
        if (!handler)
            throw StoryboardError(where(element) + "action '" + *action + "' does not fit " + ownerClass);
        (*registry.actionConnector(element.tag))(object, std::move(handler));
    }
}

std::shared_ptr<View> Storyboard::buildView(const StoryboardElement& element, const StoryboardOwner& owner,
                                            const std::string& ownerClass, ViewController* retainer) const {
    return buildHierarchy(nullptr, element, owner, ownerClass, retainer);
}

// Works in two ways. Without a root, the element itself is built by its factory and returned. With
// a root, that view stands in for the element: its id is registered, its attributes are applied if
// wanted, and only the children are built. Pass false for applyRootAttributes when the attributes
// belong to another view, as with a cell and its content view.
std::shared_ptr<View> Storyboard::buildHierarchy(std::shared_ptr<View> root, const StoryboardElement& element,
                                                 const StoryboardOwner& owner, const std::string& ownerClass,
                                                 ViewController* retainer, bool applyRootAttributes) const {
    auto& registry = StoryboardRegistry::shared();
    // Declared before the lambdas and filled after them, because each side needs the other: the
    // build calls buildOne, and buildOne hands the build to the factories. The lambdas refer to
    // locals of this call, so the build must not be used after it returns.
    std::shared_ptr<StoryboardBuild> build;
    auto addChildren = [&](View& view, const StoryboardElement& e) {
        // Must be matched by popParent below, so that the parent is this view only while its
        // children are being built.
        build->pushParent(&view);
        for (auto& child : e.children) {
            // Prototypes are skipped because they become factories, not subviews. Consumed
            // children are skipped so that they are not built a second time here.
            if (isStructural(child.tag) || child.tag == "prototypeCell" || child.tag == "prototypeHeader" ||
                build->consumed(&child))
                continue;
            auto childObject = build->build(child);
            // Objects that are not views are still built, bound and registered, but there is
            // nothing to add to the view tree.
            if (auto subview = childObject.view())
                view.addSubview(subview);
        }
        build->popParent();
    };
    // The order for one element is: create, apply attributes, build the children, register
    // prototypes, register the id, retain, bind. Children are thus complete before the outlet or
    // action of their parent is bound.
    std::function<StoryboardObject(const StoryboardElement&)> buildOne = [&](const StoryboardElement& e) {
        auto* factory = registry.element(e.tag);
        if (!factory)
            throw StoryboardError(where(e) + "unknown element <" + e.tag + ">");
        StoryboardObject object = (*factory)(e, *build);
        if (auto view = object.view()) {
            storyboard::applyViewAttributes(*view, e);
            if (auto* installed = e.attribute("installed")) {
                // The controller does the switching between size classes, so there must be one,
                // and the view must be its own. For a table cell the controller is set but so is
                // the view, which is why both are tested.
                if (!owner.controller || owner.view) // a cell's views have no screen of their own
                    throw StoryboardError(where(e) + "only a screen's views can be installed by size class");
                owner.controller->installViewInSizeClass(view.get(), installedSizeClass(*installed));
            }
            addChildren(*view, e);
        }
        if (auto table = object.as<TableView>())
            registerPrototypeCells(*table, e, owner.controller);
        if (auto collection = object.as<CollectionView>())
            registerPrototypeItems(*collection, e);
        if (auto* id = e.attribute("id"))
            build->registerId(*id, object);
        // Only a scene's view tree passes a retainer. Cells pass null, so the screen does not
        // collect the objects of every cell ever made.
        if (retainer)
            retain(*retainer, object.owner());
        bindElement(e, object, owner, ownerClass);
        return object;
    };
    build = std::make_shared<StoryboardBuild>(owner, buildOne);
    std::shared_ptr<View> result;
    if (root) {
        if (applyRootAttributes)
            storyboard::applyViewAttributes(*root, element);
        if (auto* id = element.attribute("id"))
            build->registerId(*id, StoryboardObject::of(root));
        addChildren(*root, element);
        result = root;
    } else {
        result = buildOne(element).view();
    }
    try {
        // Runs once the whole tree is built and every id is registered. Its errors get the
        // position of the element the build started from.
        build->finish();
    } catch (const StoryboardError& error) {
        throw StoryboardError(where(element) + error.what());
    }
    return result;
}

// Segue handlers are set once per table and pick the segue by the cell's reuseIdentifier, whereas
// each prototype gets its own factory. The owner is captured as a plain pointer, so the controller
// must outlive every use of the handlers and factories.
void Storyboard::registerPrototypeCells(TableView& table, const StoryboardElement& element,
                                        ViewController* owner) const {
    // Rows of prototypes with selectionSegue="..." start that segue of the owner when tapped, and
    // with previewSegue="..." that preview segue when previewed (the cell is the sender of both).
    std::map<std::string, std::string> selectionSegues;
    std::map<std::string, std::string> previewSegues;
    for (auto& child : element.children) {
        if (child.tag != "prototypeCell")
            continue;
        // The maps are keyed by reuseIdentifier; if two prototypes share one, the later segue
        // wins.
        if (auto* segue = child.attribute("selectionSegue"))
            selectionSegues[child.attributeOr("reuseIdentifier", "")] = *segue;
        if (auto* segue = child.attribute("previewSegue"))
            previewSegues[child.attributeOr("reuseIdentifier", "")] = *segue;
    }
    // A table inside a collection item has no controller, and a segue needs one to start from.
    if ((!selectionSegues.empty() || !previewSegues.empty()) && !owner)
        throw StoryboardError(where(element) + "only a screen's cells can start segues");
    if (!previewSegues.empty()) {
        table.setPreviewHandler(
            [owner, previewSegues](const IndexPath&, const std::shared_ptr<TableViewCell>& cell) {
                auto it = previewSegues.find(cell->reuseIdentifier());
                // Rows whose prototype names no preview segue are passed over. The sender is a
                // TableViewCell pointer inside std::any, so a receiver must cast to exactly that
                // type, whatever the cell's real class.
                if (it != previewSegues.end())
                    owner->triggerSegue(it->second, std::any(cell.get()));
            },
            [owner] { owner->endPreview(); });
    }
    if (!selectionSegues.empty()) {
        table.setSelectionSegueHandler(
            [owner, selectionSegues](const IndexPath&, const std::shared_ptr<TableViewCell>& cell) {
                // The row may have no cell to act as the sender, and then no segue starts.
                if (!cell)
                    return;
                auto it = selectionSegues.find(cell->reuseIdentifier());
                if (it != selectionSegues.end())
                    owner->triggerSegue(it->second, std::any(cell.get()));
            });
    }
    for (auto& child : element.children) {
        if (child.tag != "prototypeCell")
            continue;
        // The factory keeps the storyboard (and so the prototype's element) alive.
        std::shared_ptr<const Storyboard> keep = self_.lock();
        // Points into the storyboard's element tree, not at a copy; it stays valid because the
        // factory holds the storyboard as well.
        const StoryboardElement* prototype = &child;
        table.registerCellFactory(child.attributeOr("reuseIdentifier", ""),
                                  [keep, prototype, owner] { return keep->makeCell(*prototype, owner); });
    }
}

// Unlike table cells, these factories take no controller, so the outlets and actions inside an
// item are bound to the item's own class.
void Storyboard::registerPrototypeItems(CollectionView& collection, const StoryboardElement& element) const {
    for (auto& child : element.children) {
        if (child.tag != "prototypeCell" && child.tag != "prototypeHeader")
            continue;
        std::shared_ptr<const Storyboard> keep = self_.lock();
        const StoryboardElement* prototype = &child;
        auto identifier = child.attributeOr("reuseIdentifier", "");
        if (child.tag == "prototypeCell")
            collection.registerCellFactory(identifier, [keep, prototype] {
                // The cast does not fail here: makeReusableView throws when the prototype's class
                // is of the wrong type.
                return std::dynamic_pointer_cast<CollectionViewCell>(keep->makeReusableView(*prototype));
            });
        else
            collection.registerSupplementaryViewFactory(
                CollectionView::ElementKindSectionHeader, identifier, [keep, prototype] {
                    return std::dynamic_pointer_cast<CollectionReusableView>(
                        keep->makeReusableView(*prototype));
                });
    }
}

std::shared_ptr<View> Storyboard::makeReusableView(const StoryboardElement& prototype) const {
    auto className = prototype.attributeOr(
        "class", prototype.tag == "prototypeHeader" ? "CollectionReusableView" : "CollectionViewCell");
    auto* entry = StoryboardRegistry::shared().find(className);
    // Validation also accepts classes that only have makeCell, so the maker needed here is tested
    // again.
    if (!entry->makeView)
        throw StoryboardError(where(prototype) + className + " is no collection view cell or header");
    auto view = entry->makeView();
    bool fits = prototype.tag == "prototypeHeader"
                    ? dynamic_cast<CollectionReusableView*>(view.get()) != nullptr
                    : dynamic_cast<CollectionViewCell*>(view.get()) != nullptr;
    if (!fits)
        throw StoryboardError(where(prototype) + className + " is no collection view " +
                              (prototype.tag == "prototypeHeader" ? "header" : "cell"));
    if (auto* v = prototype.attribute("backgroundColor"))
        view->setBackgroundColor(storyboard::parseColor(*v));
    StoryboardOwner owner{nullptr, view.get()};
    auto* cell = dynamic_cast<CollectionViewCell*>(view.get());
    // A cell's subviews go into its content view, a header's straight into the header.
    // shared_from_this then requires that a shared pointer already owns that view.
    View* content = cell ? cell->contentView() : view.get();
    // The attributes are not applied to the root, which may be the content view; the background
    // colour was set above on the item itself.
    buildHierarchy(content->shared_from_this(), prototype, owner, className, nullptr, false);
    return view;
}

std::shared_ptr<TableViewCell> Storyboard::makeCell(const StoryboardElement& prototype,
                                                    ViewController* screen) const {
    auto className = prototype.attributeOr("class", "TableViewCell");
    // Unknown styles, accessory types and selection styles leave the cell's defaults.
    static constexpr storyboard::Named<TableViewCell::Style> styles[] = {
        {"default", TableViewCell::Style::Default},
        {"subtitle", TableViewCell::Style::Subtitle},
        {"value1", TableViewCell::Style::Value1},
        {"value2", TableViewCell::Style::Value2}};
    static constexpr storyboard::Named<TableViewCell::AccessoryType> accessoryTypes[] = {
        {"disclosureIndicator", TableViewCell::AccessoryType::DisclosureIndicator},
        {"checkmark", TableViewCell::AccessoryType::Checkmark},
        {"detailButton", TableViewCell::AccessoryType::DetailButton}};
    static constexpr storyboard::Named<TableViewCell::SelectionStyle> selectionStyles[] = {
        {"none", TableViewCell::SelectionStyle::None}, {"gray", TableViewCell::SelectionStyle::Gray}};
    const auto style = storyboard::lookupName(prototype.attributeOr("style", "default"), styles)
                           .value_or(TableViewCell::Style::Default);
    auto* entry = StoryboardRegistry::shared().find(className);
    if (!entry->makeCell)
        throw StoryboardError(where(prototype) + className + " is no table view cell");
    auto cell = entry->makeCell(style, prototype.attributeOr("reuseIdentifier", ""));
    // "none" is not in the table, so a prototype without the attribute finds no match and the
    // setter is not called. The "default" selection style below works the same way.
    if (auto accessory =
            storyboard::lookupName(prototype.attributeOr("accessoryType", "none"), accessoryTypes))
        cell->setAccessoryType(*accessory);
    if (auto selection =
            storyboard::lookupName(prototype.attributeOr("selectionStyle", "default"), selectionStyles))
        cell->setSelectionStyle(*selection);
    if (auto* v = prototype.attribute("backgroundColor"))
        cell->setBackgroundColor(storyboard::parseColor(*v));
    if (auto* v = prototype.attribute("tag"))
        cell->setTag(int(storyboard::parseNumber(*v)));
    // With both set, the cell comes first for outlets and actions and the screen is the fallback
    // for actions. The view in the owner is also what marks this as a cell, so that
    // installed="..." is refused inside it.
    StoryboardOwner owner{screen, cell.get()};
    // The prototype's subviews go into the content view (its own attributes are the cell's).
    buildHierarchy(cell->contentView()->shared_from_this(), prototype, owner, className, nullptr, false);
    return cell;
}

// The scene's view element is not built as a view of its own: the controller's root view takes its
// attributes and its children. A scene without that element gets the bare root view. The
// controller is both the owner of outlets and actions and the one that retains the built objects.
std::shared_ptr<View> Storyboard::makeSceneView(ViewController& owner, const std::string& identifier) const {
    const StoryboardElement& scene = sceneElement(identifier);
    auto root = std::make_shared<ViewControllerView>(&owner);
    const StoryboardElement* viewElement = scene.child("view");
    if (!viewElement)
        return root;
    StoryboardOwner ownerRef{&owner, nullptr};
    return buildHierarchy(root, *viewElement, ownerRef, scene.attributeOr("class", "ViewController"), &owner);
}

StoryboardSegue Storyboard::makeSegue(ViewController& source, const std::string& sceneIdentifier,
                                      const std::string& identifier,
                                      std::shared_ptr<ViewController> destination) const {
    const StoryboardElement& scene = sceneElement(sceneIdentifier);
    // Looks in the source's own scene only, so two scenes may use the same segue identifier.
    auto* element = findSegue(scene, identifier);
    if (!element)
        throw StoryboardError(where(scene) + "scene '" + scene.attributeOr("id", "") + "' has no segue '" +
                              identifier + "'");
    // A caller that already has the destination passes it and it is used as it is; otherwise each
    // segue gets a new controller.
    if (!destination)
        destination = instantiateViewController(element->attributeOr("destination", ""));
    StoryboardSegue segue(identifier, StoryboardSegue::kindFromString(element->attributeOr("kind", "")),
                          &source, destination);
    // Empty when the segue names no commit segue. Validation has checked that a name given here
    // exists in the scene.
    segue.setCommitIdentifier(element->attributeOr("commit", ""));
    return segue;
}

} // namespace kit
