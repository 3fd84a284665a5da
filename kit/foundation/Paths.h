#pragma once
// The application's sandbox on disk: one root folder (env BUS_SANDBOX) holding
// Documents, Library, Library/Caches and tmp, plus the few file operations the
// application needs. Paths are plain UTF-8 strings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit::paths {

// Created on demand; the folders below it are created when first asked for.
std::string sandboxRoot();
std::string documents();
std::string library();
std::string caches();
std::string temporary();

// Joins with exactly one '/' between the parts.
std::string join(std::string_view base, std::string_view name);

// True when the path names a place inside the sandbox but a link on its way (a folder
// replaced by a symbolic link) leads out of it; what exists of the path below the root
// is resolved each time, the links on the way to the root once (a reset forgets them).
// Paths outside the sandbox by name are the caller's own business: false. What follows
// refuses to write, create or remove through such a path (errno EACCES), so that
// nothing the application writes, trims or deletes reaches outside its sandbox.
bool leadsOutOfSandbox(const std::string& path);
// True when the path, links followed, lies inside the folder (links followed too).
bool liesWithin(const std::string& path, const std::string& folder);

// True when the folder exists afterwards; otherwise errno tells why.
bool createDirectories(const std::string& path);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool removeItem(const std::string& path);  // files and whole folders; true when gone

// What reading a whole file found. Missing: nothing is there (nor, possibly, a folder
// on the way). Unreadable: something is there that could not be read (no permission,
// a folder, a pipe, a device or anything else that is not a regular file in its place,
// an input/output error), with errno's value in error; a caller must not take it for
// missing and write over it. TooLarge: a regular file of more than the bound asked for
// (error EFBIG), of which nothing is read.
struct FileContents {
    enum class Status { Read, Missing, Unreadable, TooLarge };
    Status status = Status::Missing;
    std::string bytes;
    int error = 0;
};
// Files are read whole into memory: no file of more than this is.
inline constexpr size_t kMaxFileBytes = size_t(256) << 20;
// Only regular files are read, and opening never waits (a pipe in a file's place
// would block the open for ever, /dev/zero would never end).
FileContents readFileWithStatus(const std::string& path, size_t maxBytes = kMaxFileBytes);
// The bytes, or nothing when the file is missing, unreadable or too large.
std::optional<std::string> readFile(const std::string& path, size_t maxBytes = kMaxFileBytes);
// Writes to a temporary file in the same folder, flushes it to disk and renames it
// over the target, so a crash leaves either the old or the new content. On failure
// the old file is untouched, no temporary file is left and errno tells why.
bool writeFileAtomically(const std::string& path, std::string_view bytes);
// The same for a file only its owner may read or write (mode 0600), from its first byte
// on disk: the temporary file is private until it is renamed.
bool writePrivateFileAtomically(const std::string& path, std::string_view bytes);
// The same, but never over an existing file: false with errno EEXIST when the path is
// taken, so that writers racing for one name each end up with a file of their own.
bool writeNewFileAtomically(const std::string& path, std::string_view bytes);
// Removes what writes cut short (a crash, a kill) left in the folder: the temporary
// files of writeFileAtomically. For launch, before anything writes there.
void removeTemporaryFiles(const std::string& folder);
// The same for one file only: the temporary copies that cut-short writes of that path
// left beside it. For a file whose copies hold a secret, whoever else writes there.
void removeTemporaryCopies(const std::string& path);
// Renames the file to "<path>.<label>-<seconds since 1970>", adding "-2", "-3"... when
// that name is taken, so that an earlier copy is never replaced. The new path, or
// nothing when the file could not be moved (errno tells why).
std::optional<std::string> moveAside(const std::string& path, std::string_view label);
// Names (not paths) of the entries, sorted; empty when the folder does not exist.
std::vector<std::string> contentsOfDirectory(const std::string& path);

// Forgets the cached root so the next call re-reads BUS_SANDBOX.
void resetForTests();

}  // namespace kit::paths
