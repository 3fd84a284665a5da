#include "kit/foundation/Dispatch.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "kit/foundation/RunLoop.h"

namespace kit::dispatch {

namespace {

// Worker threads shared by every global, serial and concurrent queue. Never
// destroyed (a static object's destructor may still hand it work, which it then
// drops); shutdown() lets the running blocks finish before the process's static
// objects go, and the workers then sleep until the process ends.
class Pool {
public:
    Pool() {
        unsigned count = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
    }

    void submit(Priority priority, std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (!stopping_) {
                jobs_[size_t(priority)].push_back(std::move(job));
                job = nullptr;
            }
        }
        // Dropped once stopped: let go of it (and what it holds) outside the lock.
        if (job) job = nullptr;
        else ready_.notify_one();
    }

    bool stopped() const {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    // Drops the jobs not started and waits for the running ones. While it waits, the
    // main thread goes on running what is posted to it, so a block that waits for the
    // main thread still ends. Idle workers are not woken: each would wake, give back
    // its stack and be joined, one after another, on the way out of a process that
    // ends them all at once.
    void shutdown() {
        std::array<std::deque<std::function<void()>>, 4> dropped;
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
            stopping_ = true;
            dropped.swap(jobs_);
        }
        dropped = {};
        const bool onMain = RunLoop::main().isMainThread();
        for (;;) {
            std::unique_lock lock(mutex_);
            if (running_ == 0) break;
            if (onMain) {
                lock.unlock();
                RunLoop::main().runOnce(0.005);
            } else {
                finishedOne_.wait(lock);
            }
        }
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] {
                    return stopping_ || std::any_of(jobs_.begin(), jobs_.end(), [](auto& q) { return !q.empty(); });
                });
                // Stopped: asleep for good (a spurious wake-up included), touching
                // nothing while exit destroys the static objects.
                if (stopping_) stopped_.wait(lock, [] { return false; });
                // Jobs are kept by priority, highest first.
                auto& queue = *std::find_if(jobs_.begin(), jobs_.end(), [](auto& q) { return !q.empty(); });
                job = std::move(queue.front());
                queue.pop_front();
                ++running_;
            }
            job();
            // What the block holds goes before it counts as finished.
            job = nullptr;
            bool last;
            {
                std::lock_guard lock(mutex_);
                last = --running_ == 0 && stopping_;
                finishedOne_.notify_all();
            }
            // shutdown() on the main thread waits in its run loop (never destroyed): the
            // last block to finish wakes it rather than leaving it to sleep out its wait.
            if (last) RunLoop::main().post([] {});
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable finishedOne_;
    std::condition_variable stopped_;
    std::array<std::deque<std::function<void()>>, 4> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    size_t running_ = 0;
};

Pool& pool() {
    static Pool* instance = new Pool;
    return *instance;
}

// Blocks handed to background queues and not finished yet.
struct Outstanding {
    std::mutex mutex;
    std::condition_variable idle;
    size_t count = 0;
};

Outstanding& outstanding() {
    static Outstanding* instance = new Outstanding;
    return *instance;
}

// One outstanding block, from when it is handed over until it has run or is dropped.
class Ticket {
public:
    Ticket() {
        std::lock_guard lock(outstanding().mutex);
        ++outstanding().count;
    }
    ~Ticket() {
        auto& o = outstanding();
        std::lock_guard lock(o.mutex);
        if (--o.count == 0) o.idle.notify_all();
    }
    Ticket(const Ticket&) = delete;
    Ticket& operator=(const Ticket&) = delete;
};

// Counts fn as outstanding from now until it has run, what it holds let go, or until
// it is dropped at shutdown.
std::function<void()> tracked(std::function<void()> fn) {
    return [fn = std::move(fn), ticket = std::make_shared<Ticket>()]() mutable {
        fn();
        fn = nullptr;
        ticket.reset();
    };
}

// Runs fn where `post` puts it and waits until it has run.
void runAndWait(const std::function<void()>& fn, const std::function<void(std::function<void()>)>& post) {
    std::promise<void> done;
    post([&] {
        fn();
        done.set_value();
    });
    done.get_future().wait();
}

class MainQueue : public Queue {
public:
    void async(std::function<void()> fn) override { RunLoop::main().post(std::move(fn)); }
    void sync(std::function<void()> fn) override {
        if (RunLoop::main().isMainThread()) fn();  // waiting on ourselves would never end
        else runAndWait(fn, [this](std::function<void()> job) { async(std::move(job)); });
    }
    const std::string& label() const override { return label_; }

private:
    std::string label_ = "main";
};

// Global and concurrent queues: blocks run in parallel on the pool.
class PoolQueue : public Queue {
public:
    PoolQueue(std::string label, Priority priority) : label_(std::move(label)), priority_(priority) {}
    void async(std::function<void()> fn) override { pool().submit(priority_, tracked(std::move(fn))); }
    // Nothing orders blocks on a concurrent queue, so the caller's thread may run it.
    void sync(std::function<void()> fn) override { fn(); }
    const std::string& label() const override { return label_; }

private:
    std::string label_;
    Priority priority_;
};

// One block at a time, in order; a pool job runs one block and hands the queue on
// to the next job, so a busy serial queue does not hold a worker.
class SerialQueue : public Queue, public std::enable_shared_from_this<SerialQueue> {
public:
    explicit SerialQueue(std::string label) : label_(std::move(label)) {}

    void async(std::function<void()> fn) override {
        bool start;
        {
            std::lock_guard lock(mutex_);
            blocks_.push_back(tracked(std::move(fn)));
            start = !draining_;
            draining_ = true;
        }
        if (start) schedule();
    }
    void sync(std::function<void()> fn) override {
        // Once the pool has stopped nothing else runs on the queue: the caller may.
        if (pool().stopped()) fn();
        else runAndWait(fn, [this](std::function<void()> job) { async(std::move(job)); });
    }
    const std::string& label() const override { return label_; }

private:
    void schedule() {
        pool().submit(Priority::Default, [self = shared_from_this()] { self->runOne(); });
    }

    void runOne() {
        std::function<void()> block;
        {
            std::lock_guard lock(mutex_);
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        block();
        bool more;
        {
            std::lock_guard lock(mutex_);
            more = !blocks_.empty();
            draining_ = more;
        }
        if (more) schedule();
    }

    std::string label_;
    std::mutex mutex_;
    std::deque<std::function<void()>> blocks_;
    bool draining_ = false;  // a pool job is scheduled or running for this queue
};

}  // namespace

Queue& mainQueue() {
    static MainQueue* queue = new MainQueue;
    return *queue;
}

Queue& globalQueue(Priority priority) {
    static std::array<PoolQueue, 4>* queues = new std::array<PoolQueue, 4>{
        PoolQueue("global.high", Priority::High), PoolQueue("global.default", Priority::Default),
        PoolQueue("global.low", Priority::Low), PoolQueue("global.background", Priority::Background)};
    return (*queues)[size_t(priority)];
}

std::shared_ptr<Queue> makeSerialQueue(std::string label) { return std::make_shared<SerialQueue>(std::move(label)); }

std::shared_ptr<Queue> makeConcurrentQueue(std::string label) {
    return std::make_shared<PoolQueue>(std::move(label), Priority::Default);
}

void main(std::function<void()> fn) { mainQueue().async(std::move(fn)); }

void async(Priority priority, std::function<void()> fn) { globalQueue(priority).async(std::move(fn)); }

void after(TimeInterval seconds, std::function<void()> fn) { RunLoop::main().postAfter(seconds, std::move(fn)); }

void startWorkers() { pool(); }

void shutdown() { pool().shutdown(); }

void waitForBackgroundWork() {
    auto& o = outstanding();
    std::unique_lock lock(o.mutex);
    o.idle.wait(lock, [&] { return o.count == 0; });
}

}  // namespace kit::dispatch
