/*
 * Starts the crash reporter on the first call; later calls return at once.
 */
#include "kit/services/ServicesApp.h"

#include "kit/services/CrashReporter.h"

namespace kit {

namespace {
bool gConfigured = false;
}

void ServicesApp::configure() {
    if (gConfigured)
        return;
    gConfigured = true;
    CrashReporter::shared().start();
}

} // namespace kit
