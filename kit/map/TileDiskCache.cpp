#include "kit/map/TileDiskCache.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "kit/foundation/Paths.h"

namespace kit {

namespace fs = std::filesystem;

TileDiskCache::TileDiskCache(std::string folder, uint64_t boundBytes, Access access)
    : folder_(std::move(folder)), bound_(boundBytes), access_(access) {}

void TileDiskCache::openLocked() {
    if (opened_) return;
    opened_ = true;
    // A link in the folder's place: what it names is not ours to count, touch or trim.
    // The cache then keeps nothing (writes are refused there too).
    if (paths::leadsOutOfSandbox(folder_)) {
        std::fprintf(stderr, "disk cache: %s leads out of the sandbox; nothing is kept on disk\n", folder_.c_str());
        return;
    }
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    // Leftovers of writes a kill cut short first, folder by folder, so they are never
    // taken for tiles.
    std::vector<std::string> folders{folder_};
    for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) folders.push_back(it->path().string());
    }
    for (const std::string& folder : folders) paths::removeTemporaryFiles(folder);

    // The files' modification times are their last uses (a read touches its file), so
    // the order outlives the process.
    struct Found {
        std::string name;
        uint64_t size;
        fs::file_time_type used;
    };
    std::vector<Found> found;
    ec.clear();
    for (fs::recursive_directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        const uint64_t size = it->file_size(fileError);
        if (fileError) continue;
        const auto used = it->last_write_time(fileError);
        if (fileError) continue;
        found.push_back({it->path().lexically_relative(folder_).string(), size, used});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.used > b.used; });
    for (Found& f : found) {
        uses_.push_back(f.name);
        entries_[std::move(f.name)] = {f.size, std::prev(uses_.end())};
        total_ += f.size;
    }
    trimLocked();
}

std::optional<std::string> TileDiskCache::read(const std::string& name) {
    {
        std::lock_guard lock(mutex_);
        openLocked();
        if (!entries_.count(name)) return std::nullopt;
    }
    const std::string path = paths::join(folder_, name);
    auto bytes = paths::readFile(path);
    std::lock_guard lock(mutex_);
    auto it = entries_.find(name);
    if (!bytes) {
        if (it != entries_.end()) forgetLocked(name);
        return std::nullopt;
    }
    if (it != entries_.end()) {
        uses_.splice(uses_.begin(), uses_, it->second.use);
        // Now, for the order at the next start; a file that cannot be touched only
        // loses its place.
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
    }
    return bytes;
}

bool TileDiskCache::write(const std::string& name, std::string_view bytes) {
    {
        std::lock_guard lock(mutex_);
        openLocked();
    }
    const std::string path = paths::join(folder_, name);
    const std::string parent = fs::path(path).parent_path().string();
    if (!paths::createDirectories(parent)) return false;
    if (!(access_ == kOwnerOnly ? paths::writePrivateFileAtomically(path, bytes) : paths::writeFileAtomically(path, bytes)))
        return false;
    std::lock_guard lock(mutex_);
    if (entries_.count(name)) forgetLocked(name);
    uses_.push_front(name);
    entries_[name] = {bytes.size(), uses_.begin()};
    total_ += bytes.size();
    trimLocked();
    return true;
}

void TileDiskCache::remove(const std::string& name) {
    std::lock_guard lock(mutex_);
    openLocked();
    paths::removeItem(paths::join(folder_, name));
    if (entries_.count(name)) forgetLocked(name);
}

uint64_t TileDiskCache::totalBytes() {
    std::lock_guard lock(mutex_);
    openLocked();
    return total_;
}

size_t TileDiskCache::fileCount() {
    std::lock_guard lock(mutex_);
    openLocked();
    return entries_.size();
}

void TileDiskCache::forgetLocked(const std::string& name) {
    auto it = entries_.find(name);
    total_ -= it->second.size;
    uses_.erase(it->second.use);
    entries_.erase(it);
}

void TileDiskCache::trimLocked() {
    while (total_ > bound_ && !uses_.empty()) {
        const std::string name = uses_.back();
        paths::removeItem(paths::join(folder_, name));
        forgetLocked(name);
    }
}

}  // namespace kit
