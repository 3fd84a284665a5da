#pragma once
// Reading files as an ordinary user would, also when the tests run as root: root reads
// a file of mode 000 all the same, so a test of an unreadable file would prove nothing.

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/Paths.h"

namespace testing_support {

// While alive, the calling thread meets file permissions as an ordinary user. As root
// it takes the file-system identity of "nobody" (for this thread alone; the kernel then
// drops root's right to read and search anything) and lets that user through the
// folders from the sandbox root down to the file, so that only the file's own mode
// decides. works() is false where the identity cannot be changed.
class OrdinaryFileAccess {
public:
    explicit OrdinaryFileAccess(const std::string& file) {
        if (::geteuid() != 0) {
            works_ = true;
            return;
        }
        const std::string root = kit::paths::sandboxRoot();
        for (std::string folder = file.substr(0, file.rfind('/')); folder.size() >= root.size();
             folder = folder.substr(0, folder.rfind('/'))) {
            struct stat info {};
            if (::stat(folder.c_str(), &info) != 0) continue;
            opened_.emplace_back(folder, info.st_mode & 07777);
            ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IXOTH);
        }
        ::setfsuid(kNobody);
        // setfsuid answers with the identity before the call; an invalid one changes nothing.
        works_ = ::setfsuid(uid_t(-1)) == int(kNobody);
    }
    ~OrdinaryFileAccess() {
        if (::geteuid() != 0) return;
        ::setfsuid(0);
        for (const auto& [folder, mode] : opened_) ::chmod(folder.c_str(), mode);
    }
    OrdinaryFileAccess(const OrdinaryFileAccess&) = delete;
    OrdinaryFileAccess& operator=(const OrdinaryFileAccess&) = delete;

    bool works() const { return works_; }

private:
    static constexpr uid_t kNobody = 65534;
    bool works_ = false;
    std::vector<std::pair<std::string, mode_t>> opened_;
};

}  // namespace testing_support
