#pragma once
// What the device tells: its SIM's carrier, its identity, and its position in the map
// service's coordinates.

#include <string>
#include <string_view>

#include "kit/location/Location.h"

inline constexpr const char* kPhoneNumberKey = "SBFormattedPhoneNumber";
inline constexpr const char* kDeviceTokenKey = "deviceToken";

namespace Public {

// Mobile country code and network code together; "" without a SIM card.
std::string carrierCode();
// "None" without a SIM card.
std::string carrierName();
// A device position (WGS-84) in the map service's coordinate system.
kit::Coordinate2D baiduCoorForWgs84(kit::Coordinate2D wgs84);
// Only the length is checked: exactly 11 characters (UTF-16 units).
bool validateMobile(std::string_view text);

std::string devicePhoneNumber();
std::string deviceSystemName();
std::string deviceSystemVersion();
std::string deviceModel();
std::string deviceName();
// No identifier of the device is used.
std::string deviceUniqueIdentifier();
std::string deviceToken();

}  // namespace Public
