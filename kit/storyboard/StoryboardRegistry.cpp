/*
 * Answers the questions a storyboard asks by name: which class, outlet, action, element factory or
 * connector belongs to it. Outlets and actions are searched from the named class up through its
 * base names, and the nearest class that has the name wins. A lookup that misses gives null, false
 * or an empty action and does not throw, so reporting the failure is left to the caller.
 */
#include "kit/storyboard/StoryboardRegistry.h"

#include "kit/storyboard/Storyboard.h"

namespace kit {

StoryboardRegistry::StoryboardRegistry() {
    registerBuiltins();
    // An app registers its classes here before it launches: from then on, the screens
    // applicationMain launches with come from the storyboard of that name.
    SceneLoader::registerMaker([](const std::string& name) { return Storyboard::named(name); });
}

StoryboardRegistry& StoryboardRegistry::shared() {
    // Built on the first call, so the scene loader gets its maker only once something has asked
    // for the registry.
    static StoryboardRegistry registry;
    return registry;
}

const StoryboardRegistry::ClassEntry* StoryboardRegistry::find(const std::string& name) const {
    auto it = classes_.find(name);
    return it == classes_.end() ? nullptr : &it->second;
}

const StoryboardRegistry::ClassEntry* StoryboardRegistry::entryWithOutlet(const std::string& className,
                                                                          const std::string& outlet) const {
    // An unregistered base name ends the walk just as an empty one does. Base names must not form
    // a cycle.
    for (auto* entry = find(className); entry; entry = entry->base.empty() ? nullptr : find(entry->base))
        if (entry->outlets.count(outlet))
            return entry;
    return nullptr;
}

const StoryboardRegistry::ClassEntry* StoryboardRegistry::entryWithAction(const std::string& className,
                                                                          const std::string& action) const {
    for (auto* entry = find(className); entry; entry = entry->base.empty() ? nullptr : find(entry->base))
        if (entry->actions.count(action))
            return entry;
    return nullptr;
}

bool StoryboardRegistry::hasOutlet(const std::string& className, const std::string& outlet) const {
    return entryWithOutlet(className, outlet) != nullptr;
}

bool StoryboardRegistry::hasAction(const std::string& className, const std::string& action) const {
    return entryWithAction(className, action) != nullptr;
}

bool StoryboardRegistry::bindOutlet(const std::string& className, const std::string& outlet,
                                    const StoryboardOwner& owner, const StoryboardObject& object) const {
    auto* entry = entryWithOutlet(className, outlet);
    // False covers an unknown outlet as well as an owner or object of the wrong type.
    return entry && entry->outlets.at(outlet)(owner, object);
}

StoryboardRegistry::Action StoryboardRegistry::action(const std::string& className, const std::string& action,
                                                      const StoryboardOwner& owner) const {
    auto* entry = entryWithAction(className, action);
    // The result is also empty when the owner is not of the class, so test it before calling it.
    return entry ? entry->actions.at(action)(owner) : Action{};
}

const StoryboardRegistry::ElementFactory* StoryboardRegistry::element(const std::string& tag) const {
    auto it = elements_.find(tag);
    return it == elements_.end() ? nullptr : &it->second;
}

const StoryboardRegistry::ActionConnector* StoryboardRegistry::actionConnector(const std::string& tag) const {
    auto it = connectors_.find(tag);
    return it == connectors_.end() ? nullptr : &it->second;
}

} // namespace kit
