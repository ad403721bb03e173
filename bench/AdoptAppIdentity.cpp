// Linked into every benchmark: the app's identity is in force before main(), so that the
// benchmarks find the app's resources and honour its variables as the app does.
#include "shell/AppIdentity.h"

namespace {
const bool adopted = [] {
    kit::AppIdentity::adopt(appIdentity());
    return true;
}();
} // namespace
