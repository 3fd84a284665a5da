#include "kit/frontend/DesktopLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace kit::render {

void* desktopLibraryEntry(const std::string& name, const char* symbol, std::string& error) {
    struct Loaded {
        void* entry = nullptr;
        std::string failure;
    };
    static std::mutex mutex;
    static std::map<std::string, Loaded> loaded;
    std::lock_guard lock(mutex);
    auto [at, fresh] = loaded.try_emplace(name);
    Loaded& library = at->second;
    if (fresh) {
        std::string path = name;
        char self[4096];
        if (ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1); n > 0) {
            std::string exe(self, size_t(n));
            path = exe.substr(0, exe.rfind('/') + 1) + name;
        }
        // Kept loaded for the whole process: SDL and libdbus leave threads and handlers behind.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            library.entry = dlsym(handle, symbol);
            if (!library.entry) library.failure = path + " has no " + symbol;
        } else {
            library.failure = dlerror();
        }
    }
    if (!library.entry) error = library.failure;
    return library.entry;
}

}  // namespace kit::render
