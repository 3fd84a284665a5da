/*
 * Reads a byte range of a file with pread, which takes the offset on each call and leaves the
 * descriptor's position alone, and reports a regular file's size from stat.
 */
#include "kit/foundation/FileRange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kit::files {

FileRange readRange(const std::string& path, int64_t offset, size_t maxLength) {
    using Status = FileRange::Status;
    if (offset < 0) return {Status::Unreadable, {}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno == ENOENT || errno == ENOTDIR ? Status::Missing : Status::Unreadable, {}};
    FileRange range{Status::Read, {}};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        range.status = Status::Unreadable;
    } else {
        range.bytes.resize(maxLength);
        size_t done = 0;
        // pread may return fewer bytes than asked, so the loop goes on until maxLength, end of
        // file (0) or an error; a call cut short by a signal (EINTR) is retried.
        while (done < maxLength) {
            const ssize_t n = ::pread(fd, range.bytes.data() + done, maxLength - done, off_t(offset) + off_t(done));
            if (n > 0) {
                done += size_t(n);
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                range.status = Status::Unreadable;
                break;
            }
        }
        // After a read error the bytes read so far are discarded.
        range.bytes.resize(range.status == Status::Read ? done : 0);
    }
    ::close(fd);
    return range;
}

std::optional<int64_t> fileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return int64_t(info.st_size);
}

}  // namespace kit::files
