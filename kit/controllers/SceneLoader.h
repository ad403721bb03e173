#pragma once

#include "kit/controllers/StoryboardSegue.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {

class View;
class ViewController;

// Where screens come from: scenes named by identifiers, each a screen with its view hierarchy and
// the segues that leave it. The storyboard (kit/storyboard) is one; the controllers reach scenes
// only through this, so that they need nothing of how scenes are read.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;

    // The screen of the initial scene, or nullptr when none is marked initial.
    virtual std::shared_ptr<ViewController> instantiateInitialViewController() const = 0;
    // Throws StoryboardError when no scene has the identifier.
    virtual std::shared_ptr<ViewController>
    instantiateViewController(const std::string& identifier) const = 0;

    // What applicationMain launches from: the loader the registered maker makes from a name
    // ("Main"). The storyboard registers itself once the app registers its classes with it.
    // Throws StoryboardError when no maker is registered.
    using Maker = std::function<std::shared_ptr<SceneLoader>(const std::string& name)>;
    static void registerMaker(Maker maker);
    static std::shared_ptr<SceneLoader> named(const std::string& name);

protected:
    // For the screens a loader makes: the scene `screen` comes from, and the objects made for it
    // (views, items, constraints) that it keeps alive.
    static void adopt(ViewController& screen, std::shared_ptr<const SceneLoader> loader, std::string scene);
    static const std::string& sceneOf(const ViewController& screen);
    static void retain(ViewController& screen, std::shared_ptr<void> object);

private:
    friend class ViewController;
    // The view hierarchy of `screen`'s scene, its outlets and actions bound.
    virtual std::shared_ptr<View> makeSceneView(ViewController& screen, const std::string& scene) const = 0;
    // A segue of the scene, with a fresh destination or the one given.
    virtual StoryboardSegue makeSegue(ViewController& source, const std::string& scene,
                                      const std::string& identifier,
                                      std::shared_ptr<ViewController> destination) const = 0;
};

} // namespace kit
