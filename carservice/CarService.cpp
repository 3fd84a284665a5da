/*
 * Wires the car service in at launch in a fixed order. First the member record is loaded, then the
 * member screens are installed. Then the car home link is set, and the console command opens
 * whatever that link builds.
 */
#include "carservice/CarService.h"

#include "app/ScreenLinks.h"
#include "carservice/VyxHomeViewController.h"
#include "carservice/VyxMemberScreens.h"
#include "carservice/VyxUser.h"
#include "core/PublicLook.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

void installCarService() {
    // Made now, so that a record of an older version loses its password at this start.
    VyxUser::sharedUser();
    installMemberScreens();
    // Each call of the link builds a fresh car home. The console command wraps it in a navigation
    // controller of its own.
    ScreenLinks::carService() = [] { return std::static_pointer_cast<kit::ViewController>(kit::make<VyxHomeViewController>()); };
    kit::ConsoleCommands::add("car", [](const std::string&) -> std::string {
        auto window = kit::Application::shared().keyWindow();
        auto root = window ? window->rootViewController() : nullptr;
        if (!root) return "error: no window";
        // A second presentation is refused rather than stacked, and the console gets the reason
        // back as text.
        if (root->presentedViewController()) return "error: a screen is presented already";
        root->presentViewController(Public::navigationControllerFromRootViewController(ScreenLinks::carService()()), true);
        return "ok";
    });
}
