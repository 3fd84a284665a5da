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

bool createDirectories(const std::string& path);
bool fileExists(const std::string& path);
bool isDirectory(const std::string& path);
bool removeItem(const std::string& path);  // files and whole folders; true when gone
std::optional<std::string> readFile(const std::string& path);
// Writes to a temporary file in the same folder, flushes it to disk and renames it
// over the target, so a crash leaves either the old or the new content. On failure
// the old file is untouched.
bool writeFileAtomically(const std::string& path, std::string_view bytes);
// Names (not paths) of the entries, sorted; empty when the folder does not exist.
std::vector<std::string> contentsOfDirectory(const std::string& path);

// Forgets the cached root so the next call re-reads BUS_SANDBOX.
void resetForTests();

}  // namespace kit::paths
