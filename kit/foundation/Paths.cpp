#include "kit/foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

namespace kit::paths {

namespace fs = std::filesystem;

namespace {

std::mutex rootMutex;
std::string cachedRoot;

std::string subfolder(std::string_view relative) {
    std::string path = join(sandboxRoot(), relative);
    createDirectories(path);
    return path;
}

}  // namespace

std::string sandboxRoot() {
    std::lock_guard lock(rootMutex);
    if (cachedRoot.empty()) {
        if (const char* env = std::getenv("BUS_SANDBOX"); env && *env) {
            cachedRoot = env;
        } else {
            const char* home = std::getenv("HOME");
            cachedRoot = join(home && *home ? home : "/tmp", ".local/share/busrider");
        }
        createDirectories(cachedRoot);
    }
    return cachedRoot;
}

std::string documents() { return subfolder("Documents"); }
std::string library() { return subfolder("Library"); }
std::string caches() { return subfolder("Library/Caches"); }
std::string temporary() { return subfolder("tmp"); }

std::string join(std::string_view base, std::string_view name) {
    while (base.size() > 1 && base.back() == '/') base.remove_suffix(1);
    while (!name.empty() && name.front() == '/') name.remove_prefix(1);
    if (base.empty()) return std::string(name);
    if (name.empty()) return std::string(base);
    std::string out(base);
    if (out.back() != '/') out += '/';
    return out.append(name);
}

bool createDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return isDirectory(path);
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool removeItem(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
    return !fileExists(path);
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in || isDirectory(path)) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(bytes).str();
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    std::string temp = path + ".tmp-XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // mkstemp makes the file private; stored data is not secret and other tools read it.
    ok = ok && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

std::vector<std::string> contentsOfDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void resetForTests() {
    std::lock_guard lock(rootMutex);
    cachedRoot.clear();
}

}  // namespace kit::paths
