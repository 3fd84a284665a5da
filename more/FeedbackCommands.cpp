#include "more/FeedbackCommands.h"

#include <memory>

#include "core/PublicLook.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "more/FeedbackChatViewController.h"
#include "more/SubwayViewController.h"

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

void installFeedbackCommands(std::string appKey) {
    kit::ConsoleCommands::add("feedback", [appKey](const std::string&) -> std::string {
        auto stack = visibleStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        auto chat = kit::make<FeedbackChatViewController>();
        chat->setAppkey(appKey);
        stack->presentViewController(Public::navigationControllerFromRootViewController(chat), true);
        return "ok";
    });
    kit::ConsoleCommands::add("subway", [](const std::string&) -> std::string {
        auto stack = visibleStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        stack->pushViewController(kit::make<SubwayViewController>(), true);
        return "ok";
    });
}
