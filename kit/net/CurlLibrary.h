#pragma once
// libcurl, opened when HTTP is first needed rather than linked into every program: its
// build for this system brings some twenty-five libraries (LDAP, Kerberos, RTMP, SSH,
// GnuTLS, ...) that a program speaking HTTP on loopback never uses, and loading them was
// half of a launch. warmUp() opens it on a thread of its own at process start, so the
// first request waits only for what is left.

#include <curl/curl.h>

namespace kit::net {

struct CurlLibrary {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_setopt) multi_setopt;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_socket_action) multi_socket_action;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_cleanup) multi_cleanup;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

    // The library with every function found and curl_global_init done, opened at the
    // first call (waiting for warmUp's thread when it started); nullptr when it cannot
    // be opened, which fails every transfer instead of the program.
    static const CurlLibrary* get();
    // Starts opening it on another thread. Call it at process start, on the main thread.
    static void warmUp();
    // Whether it has been opened in this process (for tests of what a launch loads).
    static bool isLoaded();
};

}  // namespace kit::net
