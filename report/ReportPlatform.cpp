/*
 * Installs the report entry: the screen link becomes a factory for a new AlarmListViewController,
 * and the console command "report" pushes one onto the visible tab's stack.
 */
#include "report/ReportPlatform.h"

#include "app/ScreenLinks.h"
#include "kit/foundation/ConsoleCommands.h"
#include "kit/ui/NavigationController.h"
#include "report/AlarmListViewController.h"
#include "util/ViewControllerHelpers.h"

void installReportPlatform() {
    ScreenLinks::reportPlatform() = [] { return std::static_pointer_cast<kit::ViewController>(kit::make<AlarmListViewController>()); };
    kit::ConsoleCommands::add("report", [](const std::string&) -> std::string {
        auto stack = visibleTabStack();
        if (!stack) return "error: no navigation stack on screen";
        // Refuses rather than push the list beneath a screen presented over the tab.
        if (stack->presentedViewController()) return "error: a screen is presented over the tab";
        // Each command calls the factory, so it opens a fresh list screen.
        stack->pushViewController(ScreenLinks::reportPlatform()(), true);
        return "ok";
    });
}
