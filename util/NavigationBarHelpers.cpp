/*
 * Gives a navigation bar the colour as one solid background image for both bar metrics; systems
 * before 5.0 get the colour as the tint instead.
 */
#include "util/NavigationBarHelpers.h"

#include "kit/ui/Device.h"
#include "util/ImageHelpers.h"

void setBackgroundImageWithColor(kit::NavigationBar& bar, const kit::Color& color) {
    if (kit::Device::current().systemVersionNumber() < 5.0) {
        bar.setTintColor(color);
        return;
    }
    auto background = imageFromColor(color);
    bar.setBackgroundImage(background, kit::BarMetrics::Default);
    bar.setBackgroundImage(background, kit::BarMetrics::LandscapePhone);
}
