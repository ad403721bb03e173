#pragma once

#include "kit/storyboard/StoryboardObject.h"
#include "kit/ui/lists/TableViewCell.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace kit {

class View;
class ViewController;
struct StoryboardElement;
class StoryboardBuild;

// Maps the class names a storyboard uses to the app's classes, with the outlets and actions
// each class offers by name. Storyboards are checked against it when they load.
class StoryboardRegistry {
public:
    using Action = std::function<void(std::any sender)>;

    struct ClassEntry {
        std::function<std::shared_ptr<ViewController>()> makeController;
        std::function<std::shared_ptr<View>()> makeView;
        std::function<std::shared_ptr<TableViewCell>(TableViewCell::Style, const std::string&)> makeCell;
        std::map<std::string, std::function<bool(const StoryboardOwner&, const StoryboardObject&)>> outlets;
        std::map<std::string, std::function<Action(const StoryboardOwner&)>> actions;
        std::string base; // outlets and actions of the base class apply too
    };

    template <typename T> class Binding {
    public:
        explicit Binding(ClassEntry& entry) : entry_(&entry) {}
        // A weak outlet: a raw pointer member.
        template <typename M> Binding& outlet(const std::string& name, M* T::*member) {
            entry_->outlets[name] = [member](const StoryboardOwner& owner, const StoryboardObject& object) {
                T* self = owner.as<T>();
                auto value = object.as<M>();
                if (!self || !value)
                    return false;
                self->*member = value.get();
                return true;
            };
            return *this;
        }
        // A strong outlet: a shared pointer member.
        template <typename M> Binding& outlet(const std::string& name, std::shared_ptr<M> T::*member) {
            entry_->outlets[name] = [member](const StoryboardOwner& owner, const StoryboardObject& object) {
                T* self = owner.as<T>();
                auto value = object.as<M>();
                if (!self || !value)
                    return false;
                self->*member = value;
                return true;
            };
            return *this;
        }
        Binding& action(const std::string& name, void (T::*method)(std::any sender)) {
            entry_->actions[name] = [method](const StoryboardOwner& owner) -> Action {
                T* self = owner.as<T>();
                if (!self)
                    return {};
                return [self, method](std::any sender) { (self->*method)(std::move(sender)); };
            };
            return *this;
        }
        Binding& inherits(const std::string& baseClass) {
            entry_->base = baseClass;
            return *this;
        }

    private:
        ClassEntry* entry_;
    };

    static StoryboardRegistry& shared();

    // A screen class (derived from ViewController), a cell class (constructible from a style
    // and a reuse identifier) or a custom view class.
    template <typename T> Binding<T> registerClass(const std::string& name) {
        auto& entry = classes_[name];
        entry = ClassEntry{};
        if constexpr (std::is_base_of_v<ViewController, T>)
            entry.makeController = [] { return std::make_shared<T>(); };
        else if constexpr (std::is_base_of_v<TableViewCell, T>)
            entry.makeCell = [](TableViewCell::Style style, const std::string& identifier) {
                return std::make_shared<T>(style, identifier);
            };
        else
            entry.makeView = [] { return std::make_shared<T>(); };
        return Binding<T>(entry);
    }

    const ClassEntry* find(const std::string& name) const;
    bool hasOutlet(const std::string& className, const std::string& outlet) const;
    bool hasAction(const std::string& className, const std::string& action) const;
    // Binds an outlet; false when the object is not of the outlet's type.
    bool bindOutlet(const std::string& className, const std::string& outlet, const StoryboardOwner& owner,
                    const StoryboardObject& object) const;
    Action action(const std::string& className, const std::string& action,
                  const StoryboardOwner& owner) const;

    // Element tags: how a storyboard element becomes an object (views, items, constraints).
    using ElementFactory = std::function<StoryboardObject(const StoryboardElement&, StoryboardBuild&)>;
    void registerElement(const std::string& tag, ElementFactory factory) {
        elements_[tag] = std::move(factory);
    }
    const ElementFactory* element(const std::string& tag) const;
    // Connecting an element's `action` to a handler (button touch-up, switch value change, ...).
    using ActionConnector = std::function<void(const StoryboardObject&, Action)>;
    void registerActionConnector(const std::string& tag, ActionConnector connector) {
        connectors_[tag] = std::move(connector);
    }
    const ActionConnector* actionConnector(const std::string& tag) const;

private:
    StoryboardRegistry();
    // The kit's own classes, elements and action connectors (StoryboardRegistryBuiltins.cpp).
    void registerBuiltins();
    const ClassEntry* entryWithOutlet(const std::string& className, const std::string& outlet) const;
    const ClassEntry* entryWithAction(const std::string& className, const std::string& action) const;

    std::map<std::string, ClassEntry> classes_;
    std::map<std::string, ElementFactory> elements_;
    std::map<std::string, ActionConnector> connectors_;
};

} // namespace kit
