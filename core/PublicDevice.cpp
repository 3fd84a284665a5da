/*
 * Thin stateless forwards: carrier details from telephony, the map platform's coordinate
 * conversion, device information and two strings read from the user-defaults store.
 */
#include "core/PublicDevice.h"

#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/MapPlatform.h"
#include "kit/services/Telephony.h"
#include "kit/ui/Device.h"

using kit::services::Telephony;

std::string Public::carrierCode() {
    // Without a cellular provider, the codes are never read and "" is returned.
    if (!Telephony::hasCellularProvider()) return "";
    return Telephony::mobileCountryCode() + Telephony::mobileNetworkCode();
}

std::string Public::carrierName() { return Telephony::hasCellularProvider() ? Telephony::carrierName() : "None"; }

kit::Coordinate2D Public::baiduCoorForWgs84(kit::Coordinate2D wgs84) {
    return kit::services::MapPlatform::convertWgs84ToMap(wgs84);
}

// Any 11 UTF-16 units pass, including letters: "12345678901" and "abcdefghijk" both give true.
bool Public::validateMobile(std::string_view text) { return kit::text::utf16Length(text) == 11; }

// Returns whatever string is stored under this key; nothing in this file writes it.
std::string Public::devicePhoneNumber() { return kit::UserDefaults::standard().stringForKey(kPhoneNumberKey); }

std::string Public::deviceSystemName() { return kit::Device::current().systemName; }

std::string Public::deviceSystemVersion() { return kit::Device::current().systemVersion; }

std::string Public::deviceModel() { return kit::Device::current().model; }

std::string Public::deviceName() { return kit::Device::current().name; }

std::string Public::deviceUniqueIdentifier() { return ""; }

std::string Public::deviceToken() { return kit::UserDefaults::standard().stringForKey(kDeviceTokenKey); }
