#pragma once
// The server address of older versions, which chose a numeric address once per launch.
// It is still cleared at each launch and written by the API client's host choice, but
// nothing reads it.

#include <string>
#include <string_view>

inline constexpr const char* kServerIPKey = "SERVER_IP";

namespace Public {

void setServerIP(std::string_view ip);
std::string getServerIP();

}  // namespace Public
