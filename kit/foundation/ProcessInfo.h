/*
 * Gives shared access to an argument list that setArguments replaces whole.
 */
#pragma once

#include <string>
#include <vector>

namespace kit {

class ProcessInfo {
public:
    static const std::vector<std::string>& arguments();
    static void setArguments(std::vector<std::string> arguments);
};

} // namespace kit
