// What the window front end does without a screen; the window itself is exercised end
// to end under a virtual X server (tests/e2e/window.sh).

#include "kit/frontend/WindowFrontEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

namespace {

// SDL opens these video drivers where there is no display; a window on them is never
// seen, so the front end must refuse them and leave the application to the console.
TEST(WindowFrontEnd, RefusesDriversThatDrawNowhere) {
    for (const char* driver : {"offscreen", "dummy"}) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        std::string error;
        EXPECT_EQ(kit::render::WindowFrontEnd::open(error), nullptr) << driver;
        EXPECT_EQ(error, "no display to show a window on") << driver;
    }
    unsetenv("SDL_VIDEODRIVER");
}

// The window redraws only when something on screen changed. These changes touch no
// view, so unless the scene tells of them a dismissed alert would stay in the window
// until the rider happened to change something else.
TEST(WindowFrontEnd, SceneTellsOfChangesNoViewRecords) {
    testing_support::TestWorld<testing_support::UiState> world;
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    std::shared_ptr<kit::AlertView> alert;
    const Case cases[] = {
        {"alert dismissed by code", [&] { alert->dismissWithClickedButtonIndex(0, false); }},
        {"alert shown by code", [&] { kit::make<kit::AlertView>("提示", "到站了", nullptr, "确定")->show(); }},
        {"status bar hidden", [] { kit::Application::shared().setStatusBarHidden(true); }},
        {"status bar style", [] { kit::Application::shared().setStatusBarStyle(kit::StatusBarStyle::LightContent); }},
    };
    using Scene = kit::render::WindowFrontEnd::Scene;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.endProcess();
        alert = kit::make<kit::AlertView>("提示", "车辆即将到站", nullptr, "确定");
        alert->show();
        Scene before = Scene::current();
        c.change();
        EXPECT_FALSE(Scene::current() == before);
    }
}

}  // namespace

namespace {

// The badge on the phone's icon has no icon to sit on in a window: the title shows it.
TEST(WindowFrontEnd, TheTitleShowsTheBadgeWhenThereIsOne) {
    using kit::render::WindowFrontEnd;
    struct Case {
        int badge;
        const char* title;
    };
    for (const Case& c : {Case{0, "Bus rider"}, Case{3, "Bus rider (3)"}, Case{120, "Bus rider (120)"},
                          Case{-1, "Bus rider"}}) {
        SCOPED_TRACE(c.badge);
        EXPECT_EQ(WindowFrontEnd::titleWithBadge("Bus rider", c.badge), c.title);
    }
}

}  // namespace
