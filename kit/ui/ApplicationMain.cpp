#include "kit/ui/ApplicationMain.h"

#include <iostream>
#include <string>

#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/ui/Application.h"
#include "kit/ui/Driver.h"

namespace kit {

int ApplicationMain(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--console") {
            std::cerr << "usage: " << argv[0] << " [--console]\n";
            return 2;
        }
    }
    RunLoop::main().adoptCurrentThread();
    // Time moves with `wait`, so a scripted session runs the same however fast it is typed.
    Clock::setCurrent(std::make_shared<VirtualClock>(RealClock().now()));
    Driver driver(std::move(makeDelegate));
    driver.launch();
    driver.runConsole(std::cin, std::cout);
    return 0;
}

}  // namespace kit
