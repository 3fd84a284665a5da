#pragma once
// The car-service screens the home and the login open, made through links that the car
// service fills when it is installed, so that each screen is written on its own. A link
// still empty is a screen not in the application yet: what would open it does nothing.

#include <functional>
#include <memory>

#include "carservice/VyxCar.h"

namespace kit {
class ViewController;
}

struct VyxScreenLinks {
    using CarScreen = std::function<std::shared_ptr<kit::ViewController>(const std::shared_ptr<VyxCar>& car)>;
    using PlainScreen = std::function<std::shared_ptr<kit::ViewController>()>;

    // A car's detail, from which the member reserves it.
    static CarScreen& carDetail();
    // The member's reservation and trips.
    static PlainScreen& records();
    // Registration, pushed from the login.
    static PlainScreen& registration();
};
