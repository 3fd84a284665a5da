#pragma once
// Queues in the manner of the phone's dispatch: the main queue is the main run loop;
// global queues run blocks on a shared thread pool; serial queues run one block at a
// time in order on the pool. Work put off the main thread comes back with main().

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Clock.h"

namespace kit::dispatch {

enum class Priority { High, Default, Low, Background };

class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(std::function<void()> fn) = 0;
    // Runs fn and waits for it. Never call on the queue itself.
    virtual void sync(std::function<void()> fn) = 0;
    virtual const std::string& label() const = 0;
};

Queue& mainQueue();
Queue& globalQueue(Priority priority = Priority::Default);
std::shared_ptr<Queue> makeSerialQueue(std::string label);
std::shared_ptr<Queue> makeConcurrentQueue(std::string label);

// Shorthands.
void main(std::function<void()> fn);                          // async on the main queue
void async(Priority priority, std::function<void()> fn);      // on a global queue
void after(TimeInterval seconds, std::function<void()> fn);   // main queue, after a delay on the Clock
// Makes the shared workers now rather than at the first block handed over. A process
// that opens a library on a thread of its own calls it first: a thread is made under
// the dynamic loader's lock, which an opening library holds for milliseconds.
void startWorkers();
// Blocks until every block handed to global, serial and concurrent queues so far has
// finished (tests and orderly shutdown). Call it from the main thread only when no
// such block waits for the main thread (mainQueue().sync), or both wait forever.
void waitForBackgroundWork();
// Before the process's static objects are destroyed: blocks already running finish,
// those not started are dropped (and what they hold let go), and the workers take no
// more: they sleep until the process ends.
// Blocks handed over afterwards are dropped, and a serial queue's sync runs its block
// on the caller's thread. The process entry calls it as the application ends, so no
// worker reads an object that exit is destroying.
void shutdown();

}  // namespace kit::dispatch
