#pragma once

#include "kit/foundation/AppIdentity.h"

// What the platform layer needs to know of this app before it reads the information
// property list: its program and desktop-entry names, the FRENCH_VERBS_ prefix of the
// variables that move its folders, and where its resources are built and installed.
kit::AppIdentity appIdentity();
