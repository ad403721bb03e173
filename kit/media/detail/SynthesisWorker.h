#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace kit {

// The one thread that synthesizes speech, job after job: the engine is not re-entrant, and the
// main thread must never wait for it. Jobs hand their results to the main queue themselves.
// The thread ends before the application object goes; jobs posted after that are dropped.
class SynthesisWorker {
public:
    static SynthesisWorker& shared();

    void post(std::function<void()> job);

private:
    SynthesisWorker() = default;
    void run();
    void shutDown();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace kit
