#pragma once
// The tile loader's files in one folder under the caches, within a bound of bytes: the
// least recently used go first, when the folder is first opened and as it grows. Each
// file is written whole (a temporary file renamed over it); temporary files that a kill
// left behind are removed on opening. Thread-safe: the loader reads and writes from
// background queues. The folder is opened (read and trimmed) at the first call.

#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kit {

class TileDiskCache {
public:
    enum Access { kShared, kOwnerOnly };
    // kOwnerOnly: every file is written readable by the owner alone (mode 0600).
    TileDiskCache(std::string folder, uint64_t boundBytes, Access access = kShared);
    TileDiskCache(const TileDiskCache&) = delete;
    TileDiskCache& operator=(const TileDiskCache&) = delete;

    const std::string& folder() const { return folder_; }
    uint64_t boundBytes() const { return bound_; }

    // name: a path relative to the folder ("15/26700/14260@2x.png"). A read counts as a
    // use; nothing when the file is not kept or cannot be read.
    std::optional<std::string> read(const std::string& name);
    // False when the file could not be written (it then costs a fetch next time).
    bool write(const std::string& name, std::string_view bytes);
    void remove(const std::string& name);

    // What the folder holds by the cache's count.
    uint64_t totalBytes();
    size_t fileCount();

private:
    struct Entry {
        uint64_t size = 0;
        std::list<std::string>::iterator use;
    };
    void openLocked();
    void forgetLocked(const std::string& name);
    void trimLocked();

    const std::string folder_;
    const uint64_t bound_;
    const Access access_;
    std::mutex mutex_;
    bool opened_ = false;
    uint64_t total_ = 0;
    std::list<std::string> uses_;  // most recently used first
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace kit
