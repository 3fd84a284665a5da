#include "kit/frontend/DesktopLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace kit::render {

void* desktopLibraryEntry(const std::string& name, const char* symbol, std::string& error) {
    struct Loaded {
        std::string path;
        void* handle = nullptr;
        std::string failure;
    };
    static std::mutex mutex;
    static std::map<std::string, Loaded> loaded;
    std::lock_guard lock(mutex);
    auto [at, fresh] = loaded.try_emplace(name);
    Loaded& library = at->second;
    if (fresh) {
        library.path = name;
        char self[4096];
        if (ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1); n > 0) {
            std::string exe(self, size_t(n));
            library.path = exe.substr(0, exe.rfind('/') + 1) + name;
        }
        // Kept loaded for the whole process: SDL and libdbus leave threads and handlers
        // behind, and a stopped location client may still be ending on its own thread.
        library.handle = dlopen(library.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library.handle) library.failure = dlerror();
    }
    if (!library.handle) {
        error = library.failure;
        return nullptr;
    }
    // One library may hold several entries (the desktop's D-Bus services do).
    void* entry = dlsym(library.handle, symbol);
    if (!entry) error = library.path + " has no " + symbol;
    return entry;
}

}  // namespace kit::render
