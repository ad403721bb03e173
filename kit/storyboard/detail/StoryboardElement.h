#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

// One element of a storyboard file: its tag, attributes and children, in file order.
struct StoryboardElement {
    std::string tag;
    std::map<std::string, std::string> attributes;
    std::vector<StoryboardElement> children;
    int line = 0;

    const std::string* attribute(const std::string& name) const {
        auto it = attributes.find(name);
        return it == attributes.end() ? nullptr : &it->second;
    }
    std::string attributeOr(const std::string& name, const std::string& fallback) const {
        auto* value = attribute(name);
        return value ? *value : fallback;
    }
    const StoryboardElement* child(const std::string& childTag) const {
        for (auto& c : children)
            if (c.tag == childTag)
                return &c;
        return nullptr;
    }

    // Parses storyboard XML; throws StoryboardError with the line on malformed text.
    static StoryboardElement parse(const std::string& xml, const std::string& sourceName);
};

} // namespace kit
