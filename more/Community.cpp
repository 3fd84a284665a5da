/*
 * Registers this module's screens with the application at launch. The ScreenLinks builders make
 * the ratings list or the correction form for a given line direction and hand it back as a plain
 * view controller; pushing is left to the caller. The console command pushes the notice board onto
 * the visible tab's navigation stack.
 */
#include "more/Community.h"

#include "app/ScreenLinks.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/NavigationController.h"
#include "more/CommentViewController.h"
#include "more/CorrectionViewController.h"
#include "more/NoticeViewController.h"
#include "util/ViewControllerHelpers.h"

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
    // Answers "ok" or an "error:" text. It refuses when there is no stack, or when a screen is
    // presented over the tab, rather than push behind it.
    kit::ConsoleCommands::add("notices", [](const std::string&) -> std::string {
        auto stack = visibleTabStack();
        if (!stack) return "error: no navigation stack on screen";
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        auto board = kit::make<NoticeViewController>(kit::TableViewStyle::Plain);
        // The notice board hides the tab bar while it is on the stack.
        board->setHidesBottomBarWhenPushed(true);
        stack->pushViewController(board, true);
        return "ok";
    });
}
