#include "kit/foundation/Paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "kit/foundation/Clock.h"

namespace kit::paths {

namespace fs = std::filesystem;

namespace {

std::mutex rootMutex;
std::string cachedRoot;
// The root as leadsOutOfSandbox compares against it: absolute, and with its links
// resolved. Resolving it walks every folder above it, and every write, folder made and
// removal asks again; it is worked out once for the root it was made from.
struct RootForms {
    std::string root;
    fs::path absolute;
    fs::path real;
};
std::optional<RootForms> cachedRootForms;

// writeFileAtomically's temporary files are "<target>.tmp-" and six characters of mkstemp.
constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryUnique = 6;

bool isTemporaryName(std::string_view name) {
    const size_t length = kTemporaryMark.size() + kTemporaryUnique;
    if (name.size() <= length) return false;
    const std::string_view tail = name.substr(name.size() - length);
    return tail.starts_with(kTemporaryMark) && std::all_of(tail.begin() + kTemporaryMark.size(), tail.end(),
                                                           [](unsigned char c) { return std::isalnum(c) != 0; });
}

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
        std::error_code ec;
        fs::create_directories(cachedRoot, ec);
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

namespace {

// The path with "." and ".." taken out and no trailing '/'.
fs::path normal(const std::string& path) {
    fs::path p = fs::path(path).lexically_normal();
    if (p.has_relative_path() && !p.has_filename()) p = p.parent_path();
    return p;
}

bool isWithin(const fs::path& path, const fs::path& folder) {
    const std::string& inner = path.native();
    const std::string& outer = folder.native();
    if (inner == outer) return true;
    if (outer == "/") return inner.starts_with("/");
    return inner.size() > outer.size() && inner.starts_with(outer) && inner[outer.size()] == '/';
}

bool hasParentStep(const fs::path& path) {
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
}

// The path with every link that exists on its way resolved, as the system resolves it: a
// ".." after a link steps up from where the link leads, not back to the link's folder.
// The part that does not exist yet is joined as it is written (it holds no link, being
// absent).
std::optional<fs::path> resolved(const std::string& path) {
    std::error_code ec;
    fs::path real = fs::weakly_canonical(fs::absolute(path, ec), ec);
    if (ec) return std::nullopt;
    return real;
}

// For file operations: the folder that holds the path, with its ".." steps kept for
// leadsOutOfSandbox to follow as the system will.
bool folderLeadsOut(const std::string& path) {
    fs::path folder = fs::path(path);
    if (!folder.has_filename()) folder = folder.parent_path();
    return leadsOutOfSandbox(folder.parent_path().string());
}

bool refuseOutside(bool leadsOut) {
    if (leadsOut) errno = EACCES;
    return leadsOut;
}

// The root's forms, worked out the first time they are asked for; nothing when its
// links cannot be resolved (asked again next time).
std::optional<RootForms> rootForms() {
    const std::string root = sandboxRoot();
    {
        std::lock_guard lock(rootMutex);
        if (cachedRootForms && cachedRootForms->root == root) return cachedRootForms;
    }
    std::error_code ec;
    fs::path absolute = fs::absolute(normal(root), ec);
    const std::optional<fs::path> real = resolved(root);
    if (ec || !real) return std::nullopt;
    RootForms forms{root, std::move(absolute), *real};
    std::lock_guard lock(rootMutex);
    // A reset in between made another root current: these forms are not kept.
    if (cachedRoot == root) cachedRootForms = forms;
    return forms;
}

// `relative` (no "." or "..") resolved from the root's real form down: one look at each
// part below the root, none at the folders above it. What does not exist from some part
// on is joined as it is written; from the first link on, the rest is resolved whole.
std::optional<fs::path> resolvedBelow(const fs::path& realRoot, const fs::path& relative) {
    fs::path real = realRoot;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        fs::path next = real / *part;
        struct stat info {};
        if (::lstat(next.c_str(), &info) != 0) {
            // Anything but absence (no permission to look) is not known to stay inside.
            if (errno != ENOENT && errno != ENOTDIR) return std::nullopt;
            for (; part != relative.end(); ++part) real /= *part;
            return real;
        }
        if (S_ISLNK(info.st_mode)) {
            for (++part; part != relative.end(); ++part) next /= *part;
            return resolved(next.string());
        }
        real = std::move(next);
    }
    return real;
}

}  // namespace

bool leadsOutOfSandbox(const std::string& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(normal(path), ec);
    const std::optional<RootForms> root = rootForms();
    // A root whose links cannot be resolved: nothing inside it is known to stay there.
    if (!root) return isWithin(absolute, fs::absolute(normal(sandboxRoot()), ec));
    if (!isWithin(absolute, root->absolute)) return false;
    // A ".." after a link leaves from where the link leads: such a path is resolved whole.
    const fs::path relative = absolute == root->absolute ? fs::path() : absolute.lexically_relative(root->absolute);
    const std::optional<fs::path> real =
        hasParentStep(fs::path(path)) ? resolved(path) : resolvedBelow(root->real, relative);
    return !real || !isWithin(*real, root->real);
}

bool liesWithin(const std::string& path, const std::string& folder) {
    const std::optional<fs::path> real = resolved(path);
    const std::optional<fs::path> realFolder = resolved(folder);
    return real && realFolder && isWithin(*real, *realFolder);
}

bool createDirectories(const std::string& path) {
    if (refuseOutside(leadsOutOfSandbox(path))) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (isDirectory(path)) return true;
    errno = ec ? ec.value() : ENOTDIR;
    return false;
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
    // The item itself may be a link: removing it removes the link, not what it names.
    if (refuseOutside(folderLeadsOut(path))) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !fileExists(path);
}

FileContents readFileWithStatus(const std::string& path, size_t maxBytes) {
    using Status = FileContents::Status;
    // Without waiting: a pipe with no writer would hold the open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int error = errno;
        // Nothing at the path, or a file where a folder on the way should be.
        const bool missing = error == ENOENT || error == ENOTDIR;
        return {missing ? Status::Missing : Status::Unreadable, {}, error};
    }
    FileContents contents{Status::Read, {}, 0};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        contents = {Status::Unreadable, {}, errno};
    } else if (S_ISDIR(info.st_mode)) {
        contents = {Status::Unreadable, {}, EISDIR};
    } else if (!S_ISREG(info.st_mode)) {
        // A pipe, a socket or a device (a link to /dev/zero never ends).
        contents = {Status::Unreadable, {}, EINVAL};
    } else if (uint64_t(std::max<off_t>(info.st_size, 0)) > maxBytes) {
        contents = {Status::TooLarge, {}, EFBIG};
    } else {
        contents.bytes.reserve(size_t(std::max<off_t>(info.st_size, 0)));
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                contents.bytes.append(buffer, size_t(n));
                // A file that grows while it is read.
                if (contents.bytes.size() > maxBytes) {
                    contents = {Status::TooLarge, {}, EFBIG};
                    break;
                }
            } else if (n == 0) {
                break;
            } else if (errno != EINTR) {
                contents = {Status::Unreadable, {}, errno};
                break;
            }
        }
    }
    ::close(fd);
    return contents;
}

std::optional<std::string> readFile(const std::string& path, size_t maxBytes) {
    FileContents contents = readFileWithStatus(path, maxBytes);
    if (contents.status != FileContents::Status::Read) return std::nullopt;
    return std::move(contents.bytes);
}

namespace {

bool writeThroughTemporary(const std::string& path, std::string_view bytes, bool replace, mode_t mode = 0644) {
    // The rename replaces a link at the path itself, but a linked folder would take the file out.
    if (refuseOutside(folderLeadsOut(path))) return false;
    std::string temp = path + std::string(kTemporaryMark) + std::string(kTemporaryUnique, 'X');
    int fd = mkstemp(temp.data());
    if (fd < 0) return false;
    int error = 0;
    auto check = [&error](bool ok) {
        if (!ok && !error) error = errno;
        return ok;
    };
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes nothing would loop for ever: the disk is full.
        if (n == 0) errno = ENOSPC;
        ok = check(n > 0);
        if (ok) done += size_t(n);
    }
    // mkstemp makes the file private; most stored data is not secret and other tools read it.
    ok = ok && check(fchmod(fd, mode) == 0) && check(fsync(fd) == 0);
    ok = check(::close(fd) == 0) && ok;
    if (replace) ok = ok && check(std::rename(temp.c_str(), path.c_str()) == 0);
    else ok = ok && check(::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0);
    if (!ok) {
        ::unlink(temp.c_str());
        errno = error;
    }
    return ok;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    return writeThroughTemporary(path, bytes, true);
}

bool writePrivateFileAtomically(const std::string& path, std::string_view bytes) {
    return writeThroughTemporary(path, bytes, true, 0600);
}

bool writeNewFileAtomically(const std::string& path, std::string_view bytes) {
    return writeThroughTemporary(path, bytes, false);
}

namespace {

// Removes the folder's temporary files whose name passes `wanted`; nothing in a folder
// that leads out of the sandbox.
template <class Wanted>
void removeTemporaryFilesIn(const fs::path& folder, Wanted wanted) {
    if (leadsOutOfSandbox(folder.string())) return;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (isTemporaryName(name) && wanted(name) && it->is_regular_file(typeError)) fs::remove(it->path(), typeError);
    }
}

}  // namespace

void removeTemporaryFiles(const std::string& folder) {
    removeTemporaryFilesIn(folder, [](const std::string&) { return true; });
}

void removeTemporaryCopies(const std::string& path) {
    const fs::path target(path);
    const std::string prefix = target.filename().string() + std::string(kTemporaryMark);
    removeTemporaryFilesIn(target.parent_path(), [&](const std::string& name) {
        return name.size() == prefix.size() + kTemporaryUnique && name.starts_with(prefix);
    });
}

std::optional<std::string> moveAside(const std::string& path, std::string_view label) {
    if (refuseOutside(folderLeadsOut(path))) return std::nullopt;
    const std::string base =
        path + "." + std::string(label) + "-" + std::to_string(int64_t(Clock::currentTime()));
    for (int copy = 1;; ++copy) {
        const std::string aside = copy == 1 ? base : base + "-" + std::to_string(copy);
        // Never onto an existing name: an earlier copy is kept whatever happens.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
        if (errno != EEXIST) return std::nullopt;
    }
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
    cachedRootForms.reset();
}

}  // namespace kit::paths
