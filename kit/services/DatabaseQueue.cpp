/*
 * Runs every block on the shared connection through one serial queue while the caller waits; a
 * thread-local pointer marks whose block the thread is inside, so nested calls run in place.
 * inDatabase reopens a closed connection first, and inTransaction wraps a block in begin, commit
 * and rollback.
 */
#include "kit/services/DatabaseQueue.h"

#include <utility>

#include "kit/foundation/Dispatch.h"

namespace kit::services {

namespace {

// The queue whose block the current thread is running.
thread_local const DatabaseQueue* runningQueue = nullptr;

}  // namespace

DatabaseQueue::DatabaseQueue(std::string path)
    : path_(std::move(path)), queue_(dispatch::makeSerialQueue("database." + path_)) {
    db_.open(path_);
}

DatabaseQueue::~DatabaseQueue() { close(); }

void DatabaseQueue::close() {
    onQueue([this] { db_.close(); });
}

void DatabaseQueue::onQueue(const std::function<void()>& fn) {
    // Waiting synchronously on its own serial queue from inside a block would deadlock.
    if (runningQueue == this) return fn();
    queue_->sync([&] {
        // The outer marker is restored afterwards, so a block that calls into another queue still
        // counts as inside this one when that call returns.
        const DatabaseQueue* outer = std::exchange(runningQueue, this);
        fn();
        runningQueue = outer;
    });
}

void DatabaseQueue::inDatabase(const std::function<void(Database&)>& block) {
    onQueue([&] {
        if (!db_.isOpen()) db_.open(path_);
        block(db_);
    });
}

bool DatabaseQueue::inTransaction(const std::function<void(Database&, bool& rollback)>& block) {
    bool committed = false;
    inDatabase([&](Database& db) {
        if (!db.beginTransaction()) return;
        bool rollback = false;
        block(db, rollback);
        if (!rollback) committed = db.commit();
        // A commit that failed (a busy reader) leaves the transaction open.
        if (db.isInTransaction()) db.rollback();
    });
    return committed;
}

}  // namespace kit::services
