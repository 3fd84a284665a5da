#pragma once
// The threads that serve one address's connections: one for each connection at
// work, started when no thread is idle and kept until the server stops. A fixed
// pool would let requests that a timeout fault holds open take every thread, and
// leave the control paths, which release them, without one.

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sim {

class RequestThreads : public httplib::TaskQueue {
public:
    RequestThreads() = default;
    ~RequestThreads() override;
    RequestThreads(const RequestThreads&) = delete;
    RequestThreads& operator=(const RequestThreads&) = delete;

    void enqueue(std::function<void()> job) override;
    // Runs what is queued, then waits for every thread.
    void shutdown() override;

private:
    void work();

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace sim
