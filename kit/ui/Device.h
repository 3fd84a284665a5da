#pragma once
// The phone the application believes it runs on. One settable place for the device
// constants screens depend on.

#include <string>

#include "kit/foundation/Geometry.h"

namespace kit {

struct Device {
    // Posted on the default center when the device turns.
    static constexpr const char* orientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

    Size screenSize{320, 568};
    double scale = 2;
    double statusBarHeight = 20;
    double navigationBarHeight = 44;
    double tabBarHeight = 49;
    double systemFontSize = 14;
    double smallSystemFontSize = 12;
    std::string systemName = "iPhone OS";
    std::string systemVersion = "7.1";
    std::string model = "iPhone";
    std::string name = "iPhone";

    Rect screenBounds() const { return {0, 0, screenSize.width, screenSize.height}; }
    // The screen less the status bar, in portrait.
    Rect applicationFrame() const {
        return {0, statusBarHeight, screenSize.width, screenSize.height - statusBarHeight};
    }
    double systemVersionNumber() const;  // 7.1

    static Device& current();
    static void reset();  // back to the defaults above
};

}  // namespace kit
