#pragma once

#include <stdexcept>
#include <string>

namespace kit {

// A storyboard that does not match the app: unknown class, outlet, action, scene or segue.
class StoryboardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kit
