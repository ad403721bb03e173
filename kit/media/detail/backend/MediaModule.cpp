/*
 * Makes sound outputs for the default device, and hands out the process's single backend through
 * the module's C entry point.
 */
#include "kit/media/detail/backend/MediaModule.h"

#include "kit/media/detail/backend/QtAudioOutput.h"

#include <QMediaDevices>

namespace kit {

std::unique_ptr<AudioOutput> MediaModule::makeAudioOutput() {
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return nullptr;
    return std::make_unique<QtAudioOutput>(std::move(device));
}

} // namespace kit

extern "C" __attribute__((visibility("default"))) kit::MediaBackend* kitMediaBackend(int version) {
    if (version != kit::mediaBackendVersion)
        return nullptr;
    // Never deleted, so the pointer stays valid for its callers.
    static kit::MediaModule* module = new kit::MediaModule;
    return module;
}
