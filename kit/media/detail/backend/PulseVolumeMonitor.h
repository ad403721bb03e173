#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace kit {

// Follows the default sink's volume on the sound server through libpulse, on libpulse's own
// thread, so that reading it never waits on the server (but for the first answer, briefly).
class PulseVolumeMonitor {
public:
    ~PulseVolumeMonitor();

    // From 0 to 1, muted 0; nothing while no server answers.
    std::optional<float> volume();

    // How long the first call waits for the server's first answer.
    static constexpr std::chrono::milliseconds firstAnswerWait{500};
    // How soon after a failed connection another is tried.
    static constexpr std::chrono::seconds retryAfter{2};

private:
    bool connect();
    void disconnect();
    void answer(std::optional<float> volume, bool failed = false);
    void requery(pa_context* context);

    static void onContextState(pa_context* context, void* self);
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self);
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void onSinkInfo(pa_context* context, const pa_sink_info* info, int last, void* self);

    enum class State { idle, connecting, failed };

    std::mutex mutex_;
    std::condition_variable answered_;
    State state_ = State::idle;
    bool hasAnswer_ = false;
    bool waited_ = false;
    std::optional<float> volume_;
    std::chrono::steady_clock::time_point failedAt_;

    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

} // namespace kit
