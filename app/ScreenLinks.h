#pragma once
// Screens that one feature opens but whose class belongs to a feature it may not see
// (the feature libraries sit side by side). The launch fills each link with a factory
// of the feature that owns the screen; a link still empty means that screen is not
// part of the application yet, and the entry that would open it does nothing.

#include <functional>
#include <memory>
#include <string>

#include "kit/ui/Image.h"

class SubBus;
namespace kit {
class ViewController;
}

struct ScreenLinks {
    using LineScreen = std::function<std::shared_ptr<kit::ViewController>(const std::shared_ptr<SubBus>& sub)>;
    using ShareSheet = std::function<void(const std::string& body, const std::shared_ptr<kit::Image>& image,
                                          kit::ViewController& presenter)>;
    using StationPairScreen =
        std::function<std::shared_ptr<kit::ViewController>(const std::string& station, bool asStart)>;

    // Ratings and comments of a line direction.
    static LineScreen& comments();
    // The form that reports wrong data of a line direction.
    static LineScreen& corrections();
    // The share sheet: a text and an optional picture, presented over `presenter`.
    static ShareSheet& share();
    // The station-to-station form with one station filled in, as start or as end.
    static StationPairScreen& stationToStation();
    // The incident-report platform's entry screen (the more tab opens it).
    using PlainScreen = std::function<std::shared_ptr<kit::ViewController>()>;
    static PlainScreen& reportPlatform();
    // The car service's home (the home screen presents it in a navigation stack of its own).
    static PlainScreen& carService();
};
