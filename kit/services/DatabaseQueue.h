#pragma once
// One database connection shared between threads: blocks run one at a time, in the
// order they were handed in, on a serial dispatch queue, while the caller waits.
// A block that hands in another block for the same queue runs it at once instead of
// waiting for itself.

#include <functional>
#include <memory>
#include <string>

#include "kit/services/Database.h"

namespace kit::dispatch {
class Queue;
}

namespace kit::services {

class DatabaseQueue {
public:
    // Opens its own connection to the file (see Database::open); a closed connection
    // is opened again by the next block.
    explicit DatabaseQueue(std::string path);
    ~DatabaseQueue();
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    const std::string& path() const { return path_; }
    void close();

    void inDatabase(const std::function<void(Database&)>& block);
    // Runs the block inside an exclusive transaction and commits it unless the block
    // sets rollback. True when committed; false when rolled back or the transaction
    // could not begin (the block is then not run).
    bool inTransaction(const std::function<void(Database&, bool& rollback)>& block);

private:
    void onQueue(const std::function<void()>& fn);

    std::string path_;
    Database db_;
    std::shared_ptr<dispatch::Queue> queue_;
};

}  // namespace kit::services
