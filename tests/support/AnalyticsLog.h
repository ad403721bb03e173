#pragma once

#include "kit/foundation/Value.h"

#include <string>
#include <utility>
#include <vector>

namespace test {

// The events the local analytics client has written, oldest first: name and parameters.
std::vector<std::pair<std::string, kit::Dictionary>> analyticsEvents();
// Forgets them, so that a test sees only its own.
void clearAnalyticsEvents();

} // namespace test
