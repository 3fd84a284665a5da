#include "report/ReportPlatform.h"

#include "app/ScreenLinks.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "report/AlarmListViewController.h"

namespace {

// The navigation stack of the tab on screen.
std::shared_ptr<kit::NavigationController> visibleStack() {
    auto window = kit::Application::shared().keyWindow();
    if (!window) return nullptr;
    auto root = window->rootViewController();
    if (auto tabs = std::dynamic_pointer_cast<kit::TabBarController>(root)) root = tabs->selectedViewController();
    return std::dynamic_pointer_cast<kit::NavigationController>(root);
}

}  // namespace

void installReportPlatform() {
    ScreenLinks::reportPlatform() = [] { return std::static_pointer_cast<kit::ViewController>(kit::make<AlarmListViewController>()); };
    kit::ConsoleCommands::add("report", [](const std::string&) -> std::string {
        auto stack = visibleStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        stack->pushViewController(ScreenLinks::reportPlatform()(), true);
        return "ok";
    });
}
