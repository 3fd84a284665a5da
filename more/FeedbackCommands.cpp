/*
 * Registers two console commands that open more-tab screens over whichever tab stack is on screen.
 * Each command answers with a status string: "ok", or an error when no stack is visible or
 * something is already presented over it, in which case nothing opens.
 */
#include "more/FeedbackCommands.h"

#include <memory>

#include "core/PublicLook.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/NavigationController.h"
#include "more/FeedbackChatViewController.h"
#include "more/SubwayViewController.h"
#include "util/ViewControllerHelpers.h"

void installFeedbackCommands(std::string appKey) {
    // The key is captured by value, so the command keeps its own copy for as long as it is
    // registered.
    kit::ConsoleCommands::add("feedback", [appKey](const std::string&) -> std::string {
        auto stack = visibleTabStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        auto chat = kit::make<FeedbackChatViewController>();
        chat->setAppkey(appKey);
        // The chat goes in a navigation stack of its own and is presented over the tab, while the
        // subway map below is pushed onto the tab's stack.
        stack->presentViewController(Public::navigationControllerFromRootViewController(chat), true);
        return "ok";
    });
    kit::ConsoleCommands::add("subway", [](const std::string&) -> std::string {
        auto stack = visibleTabStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        stack->pushViewController(kit::make<SubwayViewController>(), true);
        return "ok";
    });
}
