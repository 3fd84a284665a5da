/*
 * Stores the address under kServerIPKey, saving the store at once, and reads it back as text.
 */
#include "core/PublicServer.h"

#include "kit/foundation/UserDefaults.h"

void Public::setServerIP(std::string_view ip) {
    kit::UserDefaults::standard().setObject(ip, kServerIPKey);
    kit::UserDefaults::standard().synchronize();
}

std::string Public::getServerIP() { return kit::UserDefaults::standard().stringForKey(kServerIPKey); }
