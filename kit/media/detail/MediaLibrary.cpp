/*
 * Answers every question about the media module from one shared LazyModule, so the backend, the
 * load error and the path all concern the same module.
 */
#include "kit/media/detail/MediaLibrary.h"

#include "kit/foundation/detail/ModuleLoader.h"

namespace kit {

namespace {
LazyModule<MediaBackend>& module() {
    // Constructed by the first call, even when several threads ask at once.
    static LazyModule<MediaBackend> media(KIT_MEDIA_MODULE_NAME, mediaBackendEntryName, mediaBackendVersion,
                                          "Speech and audio are");
    return media;
}
} // namespace

MediaBackend* MediaLibrary::backend() {
    return module().backend();
}

const std::string& MediaLibrary::loadError() {
    return module().error();
}

const std::string& MediaLibrary::modulePath() {
    return module().path();
}

bool MediaLibrary::isLoaded() {
    return module().isLoaded();
}

} // namespace kit
