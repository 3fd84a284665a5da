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

// True when the folder exists afterwards; otherwise errno tells why.
bool createDirectories(const std::string& path);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool removeItem(const std::string& path);  // files and whole folders; true when gone

// What reading a whole file found. Missing: nothing is there (nor, possibly, a folder
// on the way). Unreadable: something is there that could not be read (no permission,
// a folder in its place, an input/output error), with errno's value in error; a
// caller must not take it for missing and write over it.
struct FileContents {
    enum class Status { Read, Missing, Unreadable };
    Status status = Status::Missing;
    std::string bytes;
    int error = 0;
};
FileContents readFileWithStatus(const std::string& path);
// The bytes, or nothing when the file is missing or unreadable.
std::optional<std::string> readFile(const std::string& path);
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
