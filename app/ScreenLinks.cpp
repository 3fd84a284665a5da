/*
 * Each accessor returns a reference to its own function-local static, created empty on the first
 * call, so the launch's assignment and every later caller share one object.
 */
#include "app/ScreenLinks.h"

ScreenLinks::LineScreen& ScreenLinks::comments() {
    static LineScreen link;
    return link;
}

ScreenLinks::LineScreen& ScreenLinks::corrections() {
    static LineScreen link;
    return link;
}

ScreenLinks::ShareSheet& ScreenLinks::share() {
    static ShareSheet link;
    return link;
}

ScreenLinks::StationPairScreen& ScreenLinks::stationToStation() {
    static StationPairScreen link;
    return link;
}

ScreenLinks::PlainScreen& ScreenLinks::reportPlatform() {
    static PlainScreen link;
    return link;
}

ScreenLinks::PlainScreen& ScreenLinks::carService() {
    static PlainScreen link;
    return link;
}
