/*
 * Opens libcurl.so.4 at run time with dlopen, looks up each curl function the program calls
 * through dlsym into one static CurlLibrary, then runs curl_global_init. warmUp() starts that work
 * on a thread of its own through std::async and keeps the shared future; get() waits on that
 * future when it exists, or opens the library on the calling thread. get() keeps the result in a
 * function-local static, so the opening happens at most once per call path. isLoaded() reads a
 * flag that is set only after every step succeeded.
 */
#include "kit/net/CurlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <future>
#include <iostream>

namespace kit::net {

namespace {

std::atomic<bool> loaded{false};

template <typename Function>
bool find(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    return function != nullptr;
}

// Never closed: the library's state (TLS, resolver) lives as long as the process.
const CurlLibrary* open() {
    void* handle = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::cerr << "HTTP is unavailable: " << dlerror() << "\n";
        return nullptr;
    }
    static CurlLibrary library;
    CurlLibrary& l = library;
    // The && chain stops at the first name that is missing, so later pointers stay unset and
    // nullptr is returned.
    const bool complete =
        find(handle, "curl_global_init", l.global_init) && find(handle, "curl_easy_init", l.easy_init) &&
        find(handle, "curl_easy_setopt", l.easy_setopt) && find(handle, "curl_easy_getinfo", l.easy_getinfo) &&
        find(handle, "curl_easy_cleanup", l.easy_cleanup) && find(handle, "curl_multi_init", l.multi_init) &&
        find(handle, "curl_multi_setopt", l.multi_setopt) &&
        find(handle, "curl_multi_add_handle", l.multi_add_handle) &&
        find(handle, "curl_multi_remove_handle", l.multi_remove_handle) &&
        find(handle, "curl_multi_socket_action", l.multi_socket_action) &&
        find(handle, "curl_multi_info_read", l.multi_info_read) &&
        find(handle, "curl_multi_cleanup", l.multi_cleanup) && find(handle, "curl_slist_append", l.slist_append) &&
        find(handle, "curl_slist_free_all", l.slist_free_all);
    // curl_global_init is not thread-safe with other curl calls; nothing else calls curl
    // before get() has returned.
    if (!complete || l.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        std::cerr << "HTTP is unavailable: libcurl could not be set up\n";
        return nullptr;
    }
    loaded = true;
    return &library;
}

std::shared_future<const CurlLibrary*>& opening() {
    static std::shared_future<const CurlLibrary*> pending;
    return pending;
}

}  // namespace

void CurlLibrary::warmUp() {
    auto& pending = opening();
    // The valid() check keeps a second warmUp() call from starting another thread.
    if (!pending.valid()) pending = std::async(std::launch::async, open).share();
}

const CurlLibrary* CurlLibrary::get() {
    // The static lambda runs once; concurrent callers wait for its result.
    static const CurlLibrary* library = [] {
        auto& pending = opening();
        return pending.valid() ? pending.get() : open();
    }();
    return library;
}

bool CurlLibrary::isLoaded() { return loaded; }

}  // namespace kit::net
