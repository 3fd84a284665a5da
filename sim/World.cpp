/*
 * Keeps the simulator's changing state behind one mutex: the clock, data-set versions, per-line
 * change counts and two values that tests set. Both constructors end in reset, which seeds every
 * data set's version. lineVersion and changeLine rely on that seeding when they look up the "line"
 * entry with at(). reset leaves the time source as it was.
 */
#include "sim/World.h"

#include <chrono>
#include <utility>

#include "kit/foundation/Bundle.h"

namespace sim {

World::World(uint64_t seed) : city_(seed) { reset(); }

World::World(City city) : city_(std::move(city)) { reset(); }

double World::now() const {
    std::function<double()> source;
    {
        std::lock_guard lock(mutex_);
        if (pinned_) return *pinned_;
        source = timeSource_;
    }
    // The source is copied under the lock and called after the lock is released, so a slow source
    // does not hold up other callers.
    if (source) return source();
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void World::setNow(double t) {
    std::lock_guard lock(mutex_);
    pinned_ = t;
}

void World::unpin() {
    std::lock_guard lock(mutex_);
    pinned_.reset();
}

void World::setTimeSource(std::function<double()> source) {
    std::lock_guard lock(mutex_);
    timeSource_ = std::move(source);
}

const std::vector<std::string>& World::datasets() {
    static const std::vector<std::string> names = {"cities", "lines", "line", "track"};
    return names;
}

int64_t World::version(std::string_view dataset) const {
    std::lock_guard lock(mutex_);
    auto it = versions_.find(dataset);
    return it == versions_.end() ? 0 : it->second;
}

int64_t World::bumpVersion(std::string_view dataset) {
    std::lock_guard lock(mutex_);
    auto it = versions_.find(dataset);
    // Unknown names are not added and keep reporting 0.
    return it == versions_.end() ? 0 : ++it->second;
}

int64_t World::lineVersion(const Line& line) const {
    std::lock_guard lock(mutex_);
    auto it = lineChanges_.find(&line);
    // With the "line" data set at 31 and this line changed twice, the result is 33; lines never
    // changed stay at 31.
    return versions_.at("line") + (it == lineChanges_.end() ? 0 : it->second);
}

int64_t World::changeLine(const Line& line) {
    std::lock_guard lock(mutex_);
    return versions_.at("line") + ++lineChanges_[&line];
}

std::string World::storeVersion() const {
    std::lock_guard lock(mutex_);
    return storeVersion_;
}

void World::setStoreVersion(std::string version) {
    std::lock_guard lock(mutex_);
    storeVersion_ = std::move(version);
}

int World::feedbackReplies() const {
    std::lock_guard lock(mutex_);
    return feedbackReplies_;
}

void World::setFeedbackReplies(int count) {
    std::lock_guard lock(mutex_);
    feedbackReplies_ = count;
}

void World::reset() {
    std::lock_guard lock(mutex_);
    pinned_.reset();
    // Different start values per data set, so that a version sent for the wrong
    // data set never matches by accident.
    versions_.clear();
    int64_t start = 11;
    for (const auto& name : datasets()) {
        versions_[name] = start;
        start += 10;
    }
    lineChanges_.clear();
    // By default the store offers the version that is running: no update.
    storeVersion_ = kit::Bundle::main().shortVersionString();
    feedbackReplies_ = 0;
}

}  // namespace sim
