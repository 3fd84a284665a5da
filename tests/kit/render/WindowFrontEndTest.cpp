// What the window front end does without a screen; the window itself is exercised end
// to end under a virtual X server (tests/e2e/window.sh).

#include "kit/render/WindowFrontEnd.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

}  // namespace
