#pragma once
// Reading part of a file: the bytes from an offset up to a bound, and a file's size,
// so that an upload holds one piece of a large file in memory at a time.

#include <cstdint>
#include <optional>
#include <string>

namespace kit::files {

// What reading a range found. Missing: nothing at the path. Unreadable: something is
// there that could not be read (a folder, no permission, an input/output error). A range
// at or beyond the end reads as no bytes with status Read.
struct FileRange {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
};

// At most maxLength bytes from offset (a negative offset reads as Unreadable).
FileRange readRange(const std::string& path, int64_t offset, size_t maxLength);
// The size in bytes of a regular file; nothing when it is missing or not a regular file.
std::optional<int64_t> fileSize(const std::string& path);

}  // namespace kit::files
