/*
 * Resolves a host name through getaddrinfo, limited to IPv4 stream addresses, and formats the
 * first result as text; it also checks the environment for an HTTP proxy.
 */
#include "kit/net/HostLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdlib>

namespace kit::net {

std::string firstIPv4Address(const std::string& hostName) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // A failed lookup or an empty result gives "".
    if (getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool converted = inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr;
    // The address is already copied into text, so freeing the list here is fine.
    freeaddrinfo(found);
    return converted ? text : "";
}

bool httpProxyConfigured() {
    for (const char* proxy : {"http_proxy", "HTTP_PROXY"})
        if (const char* value = std::getenv(proxy); value && *value) return true;
    return false;
}

}  // namespace kit::net
