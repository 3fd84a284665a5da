#pragma once
// The SIM card's cellular provider, which picks the carrier mirror of the bus API.
// Simulated: a China Mobile card unless a test sets another or removes it.

#include <string>
#include <string_view>

namespace kit::services {

class Telephony {
public:
    static bool hasCellularProvider();
    // "" without a provider.
    static std::string mobileCountryCode();
    static std::string mobileNetworkCode();
    static std::string carrierName();

    static void setProvider(std::string_view mobileCountryCode, std::string_view mobileNetworkCode,
                            std::string_view carrierName);
    static void clearProvider();  // no SIM card
    static void resetForTests();  // back to "中国移动" 460 00
};

}  // namespace kit::services
