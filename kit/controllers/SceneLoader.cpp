/*
 * Holds one process-wide maker function and builds scene loaders through it, and gives loader
 * subclasses access to the loader, scene name and kept objects stored in a ViewController.
 */
#include "kit/controllers/SceneLoader.h"

#include "kit/controllers/StoryboardError.h"
#include "kit/controllers/ViewController.h"

namespace kit {

namespace {
SceneLoader::Maker& registeredMaker() {
    // Built on first use, so a registration made during another source file's static
    // initialisation still finds it constructed.
    static SceneLoader::Maker maker;
    return maker;
}
} // namespace

void SceneLoader::registerMaker(Maker maker) {
    registeredMaker() = std::move(maker);
}

std::shared_ptr<SceneLoader> SceneLoader::named(const std::string& name) {
    auto& maker = registeredMaker();
    if (!maker)
        throw StoryboardError("no scene loader is registered to read '" + name + "'");
    return maker(name);
}

void SceneLoader::adopt(ViewController& screen, std::shared_ptr<const SceneLoader> loader,
                        std::string scene) {
    screen.sceneLoader_ = std::move(loader);
    screen.scene_ = std::move(scene);
}

const std::string& SceneLoader::sceneOf(const ViewController& screen) {
    return screen.scene_;
}

void SceneLoader::retain(ViewController& screen, std::shared_ptr<void> object) {
    screen.sceneObjects_.push_back(std::move(object));
}

} // namespace kit
