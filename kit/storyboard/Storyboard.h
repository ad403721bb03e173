#pragma once

#include "kit/controllers/SceneLoader.h"

#include <map>
#include <memory>
#include <string>

namespace kit {

class View;
class TableView;
class CollectionView;
class TableViewCell;
class StoryboardObject;
class ViewController;
struct StoryboardElement;
struct StoryboardOwner;

// The app's screens, their view hierarchies and segues, read from an XML file of ours:
//
//   <storyboard initialScene="split">
//     <scene id="home" class="HomeViewController" title="...">
//       <view> <label outlet="titleLabel" tag="100" frame="0 0 320 44" autoresizing="2"/> ... </view>
//       <segue identifier="showDetail" kind="showDetail" destination="detailNav"/>
//     </scene>
//     <scene id="detailNav" class="NavigationController" root="detail"/>
//   </storyboard>
//
// A screen's view with installed="compact" or installed="regular" is shown only while the screen's
// horizontal size class is that one (a narrow or a wide window).
//
// Every class, outlet, action, element and segue destination is checked when the file loads,
// so a name the app does not know fails at once (StoryboardError), not when a screen opens.
class Storyboard : public SceneLoader {
public:
    // The storyboard "<name>.storyboard" among the app's resources.
    static std::shared_ptr<Storyboard> named(const std::string& name);
    static std::shared_ptr<Storyboard> fromString(const std::string& xml,
                                                  const std::string& sourceName = "storyboard");

    std::shared_ptr<ViewController> instantiateInitialViewController() const override;
    std::shared_ptr<ViewController> instantiateViewController(const std::string& identifier) const override;

private:
    std::shared_ptr<View> makeSceneView(ViewController& owner, const std::string& scene) const override;
    StoryboardSegue makeSegue(ViewController& source, const std::string& scene, const std::string& identifier,
                              std::shared_ptr<ViewController> destination) const override;
    // Builds one element (and its subtree) for `owner`; used for prototype cells too.
    std::shared_ptr<View> buildView(const StoryboardElement& element, const StoryboardOwner& owner,
                                    const std::string& ownerClass, ViewController* retainer) const;
    // The scene with the identifier; throws StoryboardError when there is none.
    const StoryboardElement& sceneElement(const std::string& identifier) const;
    static std::shared_ptr<Storyboard> fromFile(const std::string& path);
    bool hasScene(const std::string& identifier) const { return scenes_.count(identifier) != 0; }
    explicit Storyboard(StoryboardElement root, std::string sourceName);
    std::shared_ptr<View> buildHierarchy(std::shared_ptr<View> root, const StoryboardElement& element,
                                         const StoryboardOwner& owner, const std::string& ownerClass,
                                         ViewController* retainer, bool applyRootAttributes = true) const;
    void registerPrototypeCells(TableView& table, const StoryboardElement& element,
                                ViewController* owner) const;
    void validateSelectionSegues(const StoryboardElement& scene, const StoryboardElement& element) const;
    // `screen`: the screen whose table the cell is for; actions its cell class lacks go to it.
    std::shared_ptr<TableViewCell> makeCell(const StoryboardElement& prototype, ViewController* screen) const;
    void registerPrototypeItems(CollectionView& collection, const StoryboardElement& element) const;
    std::shared_ptr<View> makeReusableView(const StoryboardElement& prototype) const;
    void validate() const;
    void validateElement(const StoryboardElement& element, const std::string& ownerClass,
                         const std::string& sceneClass) const;
    std::string where(const StoryboardElement& element) const;
    void bindElement(const StoryboardElement& element, const StoryboardObject& object,
                     const StoryboardOwner& owner, const std::string& ownerClass) const;

    std::shared_ptr<StoryboardElement> root_;
    std::string sourceName_;
    std::map<std::string, const StoryboardElement*> scenes_;
    std::string initialScene_;
    std::weak_ptr<Storyboard> self_;
};

} // namespace kit
