#pragma once

#include "kit/media/detail/MediaBackend.h"

#include <string>

namespace kit {

// The media module, found and loaded by the first call that needs it (see ModuleLoader):
// starting the app loads no audio library.
class MediaLibrary {
public:
    // Nothing when the module cannot be loaded; the first failure prints one console line.
    static MediaBackend* backend();
    // Why backend() gave nothing, and where the module was looked for.
    static const std::string& loadError();
    static const std::string& modulePath();
    // Whether backend() has loaded the module, without loading it.
    static bool isLoaded();
};

} // namespace kit
