/*
 * Follows the default sink's volume in the background, so that volume() can normally return a
 * stored value. The first volume() call connects and waits a limited time for an answer. On
 * libpulse's thread, a ready context subscribes to changes and asks for the server info, which
 * names the default sink; that sink's info gives the level, and answer() stores it. Each change
 * event repeats both questions. mutex_ guards the stored answer and the connection state.
 */
#include "kit/media/detail/backend/PulseVolumeMonitor.h"

#include <algorithm>

namespace kit {

PulseVolumeMonitor::~PulseVolumeMonitor() {
    disconnect();
}

std::optional<float> PulseVolumeMonitor::volume() {
    std::unique_lock lock(mutex_);
    if (state_ == State::failed && std::chrono::steady_clock::now() - failedAt_ >= retryAfter) {
        // Unlocked because disconnect() waits for libpulse's thread, which may itself be waiting
        // for mutex_ in answer().
        lock.unlock();
        disconnect();
        lock.lock();
        state_ = State::idle;
    }
    if (state_ == State::idle) {
        // Set before unlocking, so that another caller does not connect too in the meantime. A
        // working connection stays in this state.
        state_ = State::connecting;
        hasAnswer_ = false;
        waited_ = false;
        lock.unlock();
        const bool started = connect();
        lock.lock();
        if (!started) {
            state_ = State::failed;
            failedAt_ = std::chrono::steady_clock::now();
            volume_.reset();
            // Ends the wait below at once when the connection did not start.
            hasAnswer_ = true;
        }
    }
    // Only the first question after connecting waits; a server that never answers makes the
    // volume unknown rather than slowing every caller.
    if (!waited_) {
        answered_.wait_for(lock, firstAnswerWait, [this] { return hasAnswer_; });
        waited_ = true;
    }
    // After a timeout this is empty until answer() runs; a late answer serves the later calls.
    return hasAnswer_ ? volume_ : std::nullopt;
}

// On failure, leaves what it has made in loop_ and context_, for disconnect() to release before
// the next try or at destruction.
bool PulseVolumeMonitor::connect() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return false;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "volume");
    if (!context_)
        return false;
    pa_context_set_state_callback(context_, onContextState, this);
    // No autospawn: where no server runs, the volume is simply unknown.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    return pa_threaded_mainloop_start(loop_) >= 0;
}

void PulseVolumeMonitor::disconnect() {
    // Stopped first, so that no callback is running while the context is taken down. The callbacks
    // are cleared before disconnecting, which would otherwise report a terminated context to
    // answer().
    if (loop_)
        pa_threaded_mainloop_stop(loop_);
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    if (loop_) {
        pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
    }
}

void PulseVolumeMonitor::answer(std::optional<float> volume, bool failed) {
    {
        std::lock_guard lock(mutex_);
        volume_ = volume;
        hasAnswer_ = true;
        if (failed) {
            state_ = State::failed;
            failedAt_ = std::chrono::steady_clock::now();
        }
    }
    answered_.notify_all();
}

void PulseVolumeMonitor::requery(pa_context* context) {
    // Dropping the reference gives up only our handle; the query still runs and calls
    // onServerInfo.
    if (pa_operation* operation = pa_context_get_server_info(context, onServerInfo, this))
        pa_operation_unref(operation);
}

// The callbacks below run on libpulse's thread.

void PulseVolumeMonitor::onContextState(pa_context* context, void* self) {
    auto* monitor = static_cast<PulseVolumeMonitor*>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        pa_context_set_subscribe_callback(context, onEvent, self);
        if (pa_operation* operation = pa_context_subscribe(
                context,
                static_cast<pa_subscription_mask_t>(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER),
                nullptr, nullptr))
            pa_operation_unref(operation);
        monitor->requery(context);
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        monitor->answer(std::nullopt, true);
        break;
    default:
        break;
    }
}

void PulseVolumeMonitor::onEvent(pa_context* context, pa_subscription_event_type_t, uint32_t, void* self) {
    // A sink's volume or the default sink changed: read the default sink again.
    static_cast<PulseVolumeMonitor*>(self)->requery(context);
}

void PulseVolumeMonitor::onServerInfo(pa_context* context, const pa_server_info* info, void* self) {
    auto* monitor = static_cast<PulseVolumeMonitor*>(self);
    if (!info || !info->default_sink_name || !*info->default_sink_name) {
        monitor->answer(std::nullopt);
        return;
    }
    if (pa_operation* operation =
            pa_context_get_sink_info_by_name(context, info->default_sink_name, onSinkInfo, self))
        pa_operation_unref(operation);
    else
        monitor->answer(std::nullopt);
}

void PulseVolumeMonitor::onSinkInfo(pa_context*, const pa_sink_info* info, int last, void* self) {
    auto* monitor = static_cast<PulseVolumeMonitor*>(self);
    if (last < 0) { // the default sink went away between the two questions
        monitor->answer(std::nullopt);
        return;
    }
    // A positive last marks the end of the list and carries no sink.
    if (last > 0 || !info)
        return;
    // The volume control's scale: 100 % is the server's normal volume; louder counts as full.
    const float level =
        static_cast<float>(pa_cvolume_max(&info->volume)) / static_cast<float>(PA_VOLUME_NORM);
    // The loudest channel sets the level: 150 % gives 1, 40 % gives 0.4, and mute gives 0 whatever
    // the level.
    monitor->answer(info->mute ? 0.0f : std::clamp(level, 0.0f, 1.0f));
}

} // namespace kit
