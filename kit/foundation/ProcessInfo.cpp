/*
 * Holds one process-wide argument list in a function-local static; it is empty until setArguments
 * replaces it, and references handed out earlier see the new content.
 */
#include "kit/foundation/ProcessInfo.h"

#include <cstdlib>

namespace kit {

namespace {
std::vector<std::string>& storedArguments() {
    static std::vector<std::string> arguments;
    return arguments;
}
} // namespace

const std::vector<std::string>& ProcessInfo::arguments() {
    return storedArguments();
}

void ProcessInfo::setArguments(std::vector<std::string> arguments) {
    storedArguments() = std::move(arguments);
}

} // namespace kit
