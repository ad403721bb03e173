#include "kit/media/detail/MediaLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <vector>

namespace kit {

namespace {

struct Loaded {
    std::once_flag once;
    std::atomic<bool> loaded{false};
    MediaBackend* backend = nullptr;
    std::string error;
    std::string path;
};

Loaded& loaded() {
    static Loaded state;
    return state;
}

std::vector<std::filesystem::path> candidates() {
    std::vector<std::filesystem::path> paths;
    std::error_code ec;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        paths.push_back(program.parent_path() / KIT_MEDIA_MODULE_NAME);
        paths.push_back(program.parent_path().parent_path() / KIT_MEDIA_MODULE_NAME);
        // An installed tree moved elsewhere as a whole: bin/ beside lib/.
        paths.push_back(program.parent_path().parent_path() / KIT_MEDIA_INSTALL_LIBDIR /
                        KIT_MEDIA_MODULE_NAME);
    }
    paths.push_back(std::filesystem::path(KIT_MEDIA_INSTALL_DIR) / KIT_MEDIA_MODULE_NAME);
    return paths;
}

void load(Loaded& state) {
    std::string reasons;
    for (const auto& path : candidates()) {
        if (!std::filesystem::exists(path))
            continue;
        state.path = path.string();
        void* handle = dlopen(state.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            state.error = reason ? reason : "dlopen failed";
            break;
        }
        auto entry = reinterpret_cast<MediaBackendEntry>(dlsym(handle, mediaBackendEntryName));
        state.backend = entry ? entry(mediaBackendVersion) : nullptr;
        if (!state.backend)
            state.error = std::string(state.path) + " is not a media module of this build";
        break;
    }
    if (state.path.empty()) {
        state.path = candidates().back().string();
        state.error = std::string("no ") + KIT_MEDIA_MODULE_NAME + " next to the program or in " +
                      KIT_MEDIA_INSTALL_DIR;
    }
    if (!state.backend)
        std::cout << "Speech and audio are unavailable: " << state.error << std::endl;
    state.loaded = state.backend != nullptr;
}

} // namespace

MediaBackend* MediaLibrary::backend() {
    Loaded& state = loaded();
    std::call_once(state.once, [&state] { load(state); });
    return state.backend;
}

const std::string& MediaLibrary::loadError() {
    backend();
    return loaded().error;
}

const std::string& MediaLibrary::modulePath() {
    backend();
    return loaded().path;
}

bool MediaLibrary::isLoaded() {
    return loaded().loaded;
}

} // namespace kit
