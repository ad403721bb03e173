/*
 * Runs posted jobs one at a time, in order, on a thread that the first post starts. The mutex
 * guards the queue and the stop flag, and the condition variable wakes the thread for either.
 * Shutting down drops the waiting jobs but waits for the running one.
 */
#include "kit/media/detail/SynthesisWorker.h"

#include <QCoreApplication>

namespace kit {

SynthesisWorker& SynthesisWorker::shared() {
    // Never destroyed: its thread is ended by the application object's teardown instead.
    static SynthesisWorker* worker = [] {
        auto* made = new SynthesisWorker;
        qAddPostRoutine([] { shared().shutDown(); });
        return made;
    }();
    return *worker;
}

void SynthesisWorker::post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (stopping_)
        return;
    jobs_.push_back(std::move(job));
    if (!thread_.joinable())
        thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void SynthesisWorker::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_)
                return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Run without the lock, so that post() never waits for a job.
        job();
    }
}

void SynthesisWorker::shutDown() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_one();
    // Joined after unlocking, since run() needs the mutex to see stopping_.
    if (thread_.joinable())
        thread_.join();
}

} // namespace kit
