#pragma once

#include <atomic>
#include <iostream>
#include <mutex>
#include <string>

namespace kit {

// Finds and opens one of the kit's modules: shared libraries that hold what a feature needs
// (the audio libraries, the JavaScript engine) and are opened with dlopen the first time the
// feature is used, so that starting the app maps none of those libraries. A module sits next
// to the program (or one folder up, for the build tree's tests and benchmarks), in the library
// folder beside the program's bin/, or in the installed library folder.
class ModuleLoader {
public:
    struct Result {
        void* entry = nullptr; // the entry function; null when the module could not be loaded
        std::string path;      // where the module was found, else the last place looked at
        std::string error;     // why there is no entry
    };

    // Opens `fileName` (such as "libkitmedia.so") from the first place that has it and looks up
    // `entryName`. A module stays loaded for the life of the process.
    static Result load(const std::string& fileName, const std::string& entryName);
};

// A module's backend, loaded by the first call that needs it, from any thread. The module
// exports one function, `extern "C" Backend* entryName(int version)`, which answers nothing
// when `version` is not the one it was built with (a module of another build).
template <class Backend> class LazyModule {
public:
    // `feature` names what is missing without the module, for the one console line a failure
    // prints ("Speech and audio are").
    LazyModule(const char* fileName, const char* entryName, int version, const char* feature)
        : fileName_(fileName), entryName_(entryName), version_(version), feature_(feature) {}

    // Nothing when the module cannot be loaded.
    Backend* backend() {
        std::call_once(once_, [this] { load(); });
        return backend_;
    }
    // Why backend() gave nothing, and where the module was looked for.
    const std::string& error() {
        backend();
        return error_;
    }
    const std::string& path() {
        backend();
        return path_;
    }
    // Whether backend() has loaded the module, without loading it.
    bool isLoaded() const { return loaded_; }

private:
    void load() {
        auto module = ModuleLoader::load(fileName_, entryName_);
        path_ = module.path;
        error_ = module.error;
        if (auto entry = reinterpret_cast<Backend* (*)(int)>(module.entry)) {
            backend_ = entry(version_);
            if (!backend_)
                error_ = path_ + " is a module of another build";
        }
        if (!backend_)
            std::cout << feature_ << " unavailable: " << error_ << std::endl;
        loaded_ = backend_ != nullptr;
    }

    const char* fileName_;
    const char* entryName_;
    int version_;
    const char* feature_;
    std::once_flag once_;
    std::atomic<bool> loaded_{false};
    Backend* backend_ = nullptr;
    std::string path_;
    std::string error_;
};

} // namespace kit
