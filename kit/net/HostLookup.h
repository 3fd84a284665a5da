#pragma once
// Name lookups outside the HTTP engine. They block the calling thread for as long as the
// system's resolver takes, so nothing on the interface's thread should wait for one.

#include <string>

namespace kit::net {

// The first IPv4 address of the host as dotted text; "" when it cannot be resolved.
std::string firstIPv4Address(const std::string& hostName);
// Whether the environment names an HTTP proxy (http_proxy or HTTP_PROXY).
bool httpProxyConfigured();

}  // namespace kit::net
