/*
 * Runs each queued job on a worker thread. A new thread starts whenever queued jobs outnumber idle
 * ones, and every thread persists until shutdown.
 */
#include "sim/RequestThreads.h"

#include <utility>

namespace sim {

RequestThreads::~RequestThreads() { shutdown(); }

void RequestThreads::enqueue(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // Example: with one idle thread and two queued jobs, a thread is started; otherwise an idle
    // one is woken.
    if (jobs_.size() > idle_) threads_.emplace_back([this] { work(); });
    else ready_.notify_one();
}

void RequestThreads::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    ready_.notify_all();
    for (auto& thread : threads) thread.join();
}

void RequestThreads::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        --idle_;
        // Jobs still queued when stopping run first; a worker exits only once the queue is empty.
        if (jobs_.empty()) return;  // stopping, with nothing left to do
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

}  // namespace sim
