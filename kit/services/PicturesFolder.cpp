/*
 * Finds the user's pictures folder and lists the pictures in it. picturesFolder tries an explicit
 * variable, then XDG_PICTURES_DIR, then the user-dirs.dirs file under the config folder, and
 * finally ~/Pictures. picturesFolderFromUserDirs parses the text of that file. picturesIn picks
 * regular files by their name ending and returns the newest; looksLikePicture checks a file's
 * first bytes instead of its name.
 */
#include "kit/services/PicturesFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "kit/foundation/Paths.h"
#include "kit/foundation/Text.h"

namespace kit::services {

namespace {

// An unset variable and one set to empty both give "", so callers treat them alike.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string homeFolder() {
    std::string home = environment("HOME");
    // With no HOME, paths are built under the root folder.
    return home.empty() ? "/" : home;
}

bool isPictureName(const std::string& name) {
    const auto dot = name.rfind('.');
    // A name with no dot, or only a leading one such as ".png", is not a picture. Case is ignored,
    // so "a.JPEG" counts.
    if (dot == std::string::npos || dot == 0) return false;
    std::string ending = name.substr(dot + 1);
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
    return ending == "png" || ending == "jpg" || ending == "jpeg" || ending == "jpe";
}

// Only trailing slashes are dropped, and a lone "/" is kept: "/home/u/" equals "/home/u", but no
// other spelling of a path is made equal.
bool sameFolder(std::string a, std::string b) {
    while (a.size() > 1 && a.back() == '/') a.pop_back();
    while (b.size() > 1 && b.back() == '/') b.pop_back();
    return a == b;
}

}  // namespace

std::string picturesFolderFromUserDirs(const std::string& text, const std::string& home) {
    std::istringstream lines(text);
    std::string line, found;
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    while (std::getline(lines, line)) {
        line = text::trim(line, " \t\r");
        // After trimming, only lines that begin with the key count, so a line starting with '#' is
        // skipped.
        if (line.compare(0, kKey.size(), kKey) != 0) continue;
        std::string value = line.substr(kKey.size());
        // Quotes are stripped only when both ends have one. For example, "\"$HOME/Pics\"" with
        // home /home/u becomes /home/u/Pics.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
        // The last line that sets it counts, as when the shell reads the file.
        found = value;
    }
    // A relative value, or one naming the home folder itself, gives "".
    if (found.empty() || found[0] != '/' || sameFolder(found, home)) return "";
    return found;
}

std::string picturesFolder() {
    if (std::string chosen = environment("BUS_PICTURES_DIR"); !chosen.empty()) return chosen;
    const std::string home = homeFolder();
    // A variable naming the home folder is ignored, just as the file's line would be.
    if (std::string named = environment("XDG_PICTURES_DIR"); !named.empty() && !sameFolder(named, home)) return named;
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty()) config = paths::join(home, ".config");
    if (auto dirs = paths::readFile(paths::join(config, "user-dirs.dirs")))
        if (std::string named = picturesFolderFromUserDirs(*dirs, home); !named.empty()) return named;
    return paths::join(home, "Pictures");
}

std::vector<std::string> picturesIn(const std::string& folder, size_t limit) {
    struct Found {
        std::string path;
        struct timespec modified;
    };
    std::vector<Found> found;
    for (const auto& name : paths::contentsOfDirectory(folder)) {
        if (!isPictureName(name)) continue;
        std::string path = paths::join(folder, name);
        struct stat info {};
        // stat follows links, so a link to a regular file counts, while a folder named like a
        // picture is skipped.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        found.push_back({std::move(path), info.st_mtim});
    }
    // Newer files come first, comparing seconds and then nanoseconds. Equal times fall back to
    // path order, so the result does not depend on the listing order.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.modified.tv_sec != b.modified.tv_sec) return a.modified.tv_sec > b.modified.tv_sec;
        if (a.modified.tv_nsec != b.modified.tv_nsec) return a.modified.tv_nsec > b.modified.tv_nsec;
        return a.path < b.path;
    });
    std::vector<std::string> paths;
    // The cut comes after the sort, so the newest are kept; a limit of 0 gives an empty list.
    for (size_t i = 0; i < found.size() && i < limit; ++i) paths.push_back(std::move(found[i].path));
    return paths;
}

bool looksLikePicture(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char head[8] = {};
    file.read(head, sizeof head);
    // Only the bytes actually read are compared, so a missing, empty or short file never matches
    // the zero padding of head.
    const std::string_view start(head, size_t(file.gcount()));
    return start.starts_with("\x89PNG\r\n\x1a\n") || start.starts_with("\xff\xd8");
}

}  // namespace kit::services
