/*
 * Checks Color's string forms, including a pattern colour named after its image, and the Device
 * defaults, how the version number is read, and Device::reset restoring them.
 */
#include <gtest/gtest.h>

#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Image.h"

using namespace kit;

TEST(Color, TextForms) {
    EXPECT_EQ(Color::rgb255(133, 189, 231).toString(), "rgb(133,189,231)");
    EXPECT_EQ(Color::black().withAlpha(0.5).toString(), "rgba(0,0,0,0.5)");
    EXPECT_EQ(Color::clear().toString(), "rgba(0,0,0,0)");
    auto tile = std::make_shared<Image>(2, 2);
    tile->setName("home_bg.png");
    Color pattern = Color::patternImage(tile);
    EXPECT_EQ(pattern.toString(), "pattern(home_bg.png)");
    EXPECT_FALSE(pattern.isClear());
    EXPECT_FALSE(pattern == Color::white());
}

TEST(Device, DefaultsAndReset) {
    Device& d = Device::current();
    EXPECT_EQ(d.screenBounds(), Rect(0, 0, 320, 568));
    // The application frame is the screen less a 20-point status bar at the top.
    EXPECT_EQ(d.applicationFrame(), Rect(0, 20, 320, 548));
    EXPECT_DOUBLE_EQ(d.systemVersionNumber(), 7.1);
    d.systemVersion = "6.1.3";
    d.screenSize = {320, 480};
    // Only the major and minor parts count, so "6.1.3" reads as 6.1.
    EXPECT_DOUBLE_EQ(d.systemVersionNumber(), 6.1);
    Device::reset();
    EXPECT_EQ(Device::current().systemVersion, "7.1");
    EXPECT_EQ(Device::current().screenSize, (Size{320, 568}));
}
