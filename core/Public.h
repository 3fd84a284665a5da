#pragma once
// Application-wide settings and small shared operations: the current city, the
// settings migration at launch, version checks and the more-tab marker, the toast,
// usage statistics, the carrier, coordinates for the map service, digests and the
// car-service password scramble. No state of its own: values live in the user-defaults
// store, and every write there is synchronized at once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

namespace kit {
class NavigationController;
class ViewController;
}  // namespace kit

class Public {
public:
    Public() = delete;

    // Once per launch, before any screen: clears the server address, migrates the
    // settings after an install or upgrade, makes the current city's folder and
    // converts an old plain line history into counted entries.
    static void initApp();

    // The current city, "860515" (深圳) until one is chosen.
    static std::string cityNumber();
    static std::string cityName();
    // Stores both only when neither is empty.
    static void setCityName(std::string_view name, std::string_view number);
    static bool isSetCity();
    static bool isDefaultCity();

    static std::string versionString();
    // True when the first dotted version is older than the second (2.9 < 2.10, 2.3 == 2.3.0).
    static bool versionEqualString(std::string_view oldVersion, std::string_view newVersion);

    // Posts "setMoreBadge" with true to hide the more tab's marker, false to show it:
    // it shows while a notice or a feedback reply is new or a newer version is known.
    static void changeMoreStatus();
    // False only while a newer version than the running one is stored under "lastVersion".
    static bool isLatestVersion();

    // The toast for 1.5 seconds: the message, under the title when there is one.
    static void alertOK(std::string_view title, std::string_view message);
    static void alertAndTime(std::string_view text, kit::TimeInterval seconds);

    // Usage statistics.
    static void event(std::string_view name);
    static void beginEvent(std::string_view name, std::string_view label);
    static void endEvent(std::string_view name, std::string_view label);
    static void beginEvent(std::string_view name, std::string_view primaryKey, const kit::Dictionary& attributes);
    static void endEventPrimarykey(std::string_view name, std::string_view primaryKey);
    static void beginLogPageView(std::string_view page);
    static void endLogPageView(std::string_view page);

    // A navigation controller in the application's bar colour.
    static std::shared_ptr<kit::NavigationController> navigationControllerFromRootViewController(
        std::shared_ptr<kit::ViewController> root);

    // Mobile country code and network code together; "" without a SIM card.
    static std::string carrierCode();
    // "None" without a SIM card.
    static std::string carrierName();
    // A device position (WGS-84) in the map service's coordinate system.
    static kit::Coordinate2D baiduCoorForWgs84(kit::Coordinate2D wgs84);
    // The support group number(s) of the current city.
    static std::string qqNumber();
    // 32 lower-case hexadecimal digits.
    static std::string md5FromData(std::string_view bytes);
    // A chunk's check value for the resumable uploads: the XOR of its whole little-endian
    // 32-bit words (1 to 3 trailing bytes take no part), 0 for no bytes. Catches damage
    // in transit, not tampering: it has no key.
    static int32_t transform(std::string_view bytes);
    // Only the length is checked: exactly 11 characters (UTF-16 units).
    static bool validateMobile(std::string_view text);
    // The car-service password as the server expects it: for each UTF-16 unit of the
    // text, the UTF-8 byte at the same index, combined with the application's mask, as
    // one character. Texts beyond ASCII thus use only their first bytes.
    static std::string encodeWithString(std::string_view text);
    // Kept for older servers; nothing reads it.
    static void setServerIP(std::string_view ip);
    static std::string getServerIP();
    // Inflates gzip or zlib data; an empty input comes back empty, damaged data gives nothing.
    static std::optional<std::string> gzipUnpack(std::string_view data);

    // A debugging log in the store under "logs".
    static void logToFile(std::string_view text);
    static void showLogs();
    static void clearLogs();

    static std::string devicePhoneNumber();
    static std::string deviceSystemName();
    static std::string deviceSystemVersion();
    static std::string deviceModel();
    static std::string deviceName();
    // No identifier of the device is used.
    static std::string deviceUniqueIdentifier();
    static std::string deviceToken();

    static std::string imagePath();
    // A bundle image read from its file each time (not cached); nullptr when missing.
    static kit::ImagePtr imageWithName(std::string_view name);
    static kit::ImagePtr imageWithName(std::string_view name, std::string_view type);
    static kit::Font fontWithContent();
    static kit::Font fontWithTitle();
    static kit::Color mainColor();
};
