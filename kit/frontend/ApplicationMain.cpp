#include "kit/frontend/ApplicationMain.h"

#include <cstdlib>
#include <iostream>
#include <string>

#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/RunLoop.h"
#include "kit/frontend/WindowFrontEnd.h"
#include "kit/frontend/DevicePosition.h"
#include "kit/frontend/Driver.h"
#include "kit/location/LocationSource.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/Application.h"
#include "kit/ui/TextLayout.h"

namespace kit {

namespace {

enum class FrontEnd { Any, Console, Window };

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// Where the console's clock starts: BUS_START_TIME (seconds since 1970) when set, so
// that a scripted session and a simulator pinned to the same time agree on the hour
// (service hours, timetables); else now.
TimeInterval consoleStartTime() {
    if (const char* value = std::getenv("BUS_START_TIME"); value && *value) {
        char* end = nullptr;
        double start = std::strtod(value, &end);
        if (*end == '\0' && start > 0) return start;
        std::cerr << "BUS_START_TIME is not a number of seconds since 1970; the clock starts now\n";
    }
    return RealClock().now();
}

}  // namespace

int ApplicationMain(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate) {
    FrontEnd wanted = FrontEnd::Any;
    std::optional<Coordinate2D> given;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--console") {
            wanted = FrontEnd::Console;
        } else if (arg == "--window") {
            wanted = FrontEnd::Window;
        } else if (arg == "--location" && i + 1 < argc && (given = parseCoordinate(argv[i + 1]))) {
            ++i;
        } else {
            std::cerr << "usage: " << argv[0] << " [--console | --window] [--location LAT,LNG]\n";
            return 2;
        }
    }
    // Fonts, and HTTP's set-up on a worker, load while the launch reads its settings and
    // builds its screens (after the arguments: a usage error needs none).
    TextLayout::warmUp();
    dispatch::startWorkers();
    net::HttpEngine::warmUp();
    RunLoop::main().adoptCurrentThread();

    std::unique_ptr<render::WindowFrontEnd> window;
    if (wanted == FrontEnd::Window || (wanted == FrontEnd::Any && hasDisplay())) {
        std::string error;
        window = render::WindowFrontEnd::open(error);
        if (!window && wanted == FrontEnd::Window) {
            std::cerr << argv[0] << ": cannot open a window: " << error << '\n';
            return 1;
        }
    }
    // A rider at the window lives in real time; a scripted console session moves time
    // with `wait`, so it runs the same however fast it is typed.
    if (window)
        Clock::setCurrent(nullptr);
    else
        Clock::setCurrent(std::make_shared<VirtualClock>(consoleStartTime()));

    setUpLocationSources(given, window ? PositionFrontEnd::Window : PositionFrontEnd::Console);

    Driver driver(std::move(makeDelegate));
    driver.launch();
    if (window)
        window->run(driver);
    else
        driver.runConsole(std::cin, std::cout);
    LocationSource::shutdown();
    // Workers may read objects (the settings store among them) that exit destroys.
    dispatch::shutdown();
    return 0;
}

}  // namespace kit
