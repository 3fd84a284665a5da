/*
 * Fills the VyxScreenLinks slots with factories, so other screens can open a car's detail, the
 * records page or the registration without including those controllers. Each call makes a fresh
 * controller; the detail one has its car set before it is returned.
 */
#include "carservice/VyxMemberScreens.h"

#include "carservice/VyxCarDetailViewController.h"
#include "carservice/VyxRecordViewController.h"
#include "carservice/VyxRegistViewController.h"
#include "carservice/VyxScreenLinks.h"

void installMemberScreens() {
    VyxScreenLinks::carDetail() = [](const std::shared_ptr<VyxCar>& car) -> std::shared_ptr<kit::ViewController> {
        auto detail = kit::make<VyxCarDetailViewController>();
        detail->setVyxCar(car);
        return detail;
    };
    VyxScreenLinks::records() = []() -> std::shared_ptr<kit::ViewController> {
        return kit::make<VyxRecordViewController>();
    };
    VyxScreenLinks::registration() = []() -> std::shared_ptr<kit::ViewController> {
        return kit::make<VyxRegistViewController>();
    };
}
