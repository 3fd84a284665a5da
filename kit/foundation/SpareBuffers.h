#pragma once
// A few large buffers given back, kept for the next to ask: taking a fresh megabyte
// from the system (and touching its pages, or making the allocator sort its small
// blocks) can cost more than the work then done in it. Bounded in count and bytes;
// what does not fit is released at once. Safe on any thread.

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace kit {

class SpareBuffers {
public:
    using Release = void (*)(void* buffer, size_t bytes);

    SpareBuffers(size_t mostBytes, size_t mostKept, Release release)
        : mostBytes_(mostBytes), mostKept_(mostKept), release_(release) {}
    SpareBuffers(const SpareBuffers&) = delete;
    SpareBuffers& operator=(const SpareBuffers&) = delete;

    // A kept buffer whose size `fits` accepts, with that size; else {nullptr, 0}.
    template <class Fits>
    std::pair<void*, size_t> take(Fits fits) {
        std::lock_guard lock(mutex_);
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (!fits(it->second)) continue;
            const auto found = *it;
            kept_.erase(it);
            bytes_ -= found.second;
            return found;
        }
        return {nullptr, 0};
    }

    // Keeps the buffer while there is room, else releases it.
    void give(void* buffer, size_t bytes) {
        {
            std::lock_guard lock(mutex_);
            if (kept_.size() < mostKept_ && bytes_ + bytes <= mostBytes_) {
                kept_.emplace_back(buffer, bytes);
                bytes_ += bytes;
                return;
            }
        }
        release_(buffer, bytes);
    }

    void releaseAll() {
        std::lock_guard lock(mutex_);
        for (const auto& [buffer, bytes] : kept_) release_(buffer, bytes);
        kept_.clear();
        bytes_ = 0;
    }

private:
    const size_t mostBytes_;
    const size_t mostKept_;
    const Release release_;
    std::mutex mutex_;
    std::vector<std::pair<void*, size_t>> kept_;
    size_t bytes_ = 0;
};

}  // namespace kit
