#include "more/Community.h"

#include "app/ScreenLinks.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"
#include "more/CommentViewController.h"
#include "more/CorrectionViewController.h"
#include "more/NoticeViewController.h"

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

void installCommunity() {
    ScreenLinks::comments() = [](const std::shared_ptr<SubBus>& sub) {
        auto list = kit::make<CommentViewController>();
        list->setSub(sub);
        return std::static_pointer_cast<kit::ViewController>(list);
    };
    ScreenLinks::corrections() = [](const std::shared_ptr<SubBus>& sub) {
        auto form = kit::make<CorrectionViewController>();
        form->setSub(sub);
        return std::static_pointer_cast<kit::ViewController>(form);
    };
    kit::ConsoleCommands::add("notices", [](const std::string&) -> std::string {
        auto stack = visibleStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        auto board = kit::make<NoticeViewController>(kit::TableViewStyle::Plain);
        board->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(board, true);
        return "ok";
    });
}
