#include "shell/AppIdentity.h"

kit::AppIdentity appIdentity() {
    kit::AppIdentity identity;
    identity.executableName = "french-verbs";
    identity.desktopFileName = "french-verbs";
    identity.environmentPrefix = "FRENCH_VERBS";
    // The build tree first, so that a build's programs run from anywhere; then the install.
    identity.resourceFolders = {FV_BUILD_RESOURCES_DIR, FV_INSTALL_RESOURCES_DIR};
    return identity;
}
