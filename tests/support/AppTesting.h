#pragma once
// The whole application in-process on a virtual clock, driven like a rider, talking
// over loopback to the in-process simulator on the same clock, in a world of its own
// for each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "launch/AppDelegate.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/frontend/Driver.h"
#include "kit/net/HttpEngine.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "sim/Simulator.h"
#include "support/CoreTesting.h"
#include "support/NetworkTesting.h"
#include "support/SharedClock.h"

namespace testing_support {

class AppTest : public CoreWorldTest {
protected:
    AppTest() : WorldTest(kServiceTime) {}

    void SetUp() override {
        ASSERT_TRUE(simulator.start());
        shareClock(simulator);
        routeToSimulator();
    }
    // Requests still under way end before the simulator does.
    void TearDown() override { resetProcessState(); }

    // Everything but what is on disk, as after the process has ended.
    void resetProcessState() {
        driver.reset();
        world.endProcess();
        routeToSimulator();
    }

    kit::Driver& launch(kit::Value options = {}) {
        if (!firstRun) asAfterTheFirstRun();
        driver = std::make_unique<kit::Driver>([] { return kit::make<AppDelegate>(); });
        driver->launch(std::move(options));
        return *driver;
    }
    // As for a rider who has already seen the one-time guide over the arrival board, for
    // tests about other things than the guide.
    static void guideAlreadySeen() { kit::UserDefaults::standard().setBool(false, "kUDGuideEle"); }
    // As every run after a rider's first: a city is stored (the default one, unless the
    // test stored its own) and the lines tab's guide was closed, so that neither the
    // city lookup nor the guide stands in front of what a test is about. Tests of the
    // first run set firstRun before they launch.
    static void asAfterTheFirstRun() {
        auto& defaults = kit::UserDefaults::standard();
        if (!defaults.objectForKey("cityName") && !defaults.objectForKey("cityNumber")) {
            defaults.setObject("深圳", "cityName");
            defaults.setObject("860515", "cityNumber");
        }
        if (!defaults.objectForKey("isVyxFirst")) defaults.setBool(false, "isVyxFirst");
    }
    bool firstRun = false;
    // A new process on the same sandbox: settings are read again from disk.
    kit::Driver& relaunch(kit::Value options = {}) {
        resetProcessState();
        kit::UserDefaults::standard().reload();
        return launch(std::move(options));
    }
    // The operator's host names lead to the simulator, as the phone's network would.
    void routeToSimulator() {
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
    }

    std::shared_ptr<AppDelegate> delegate() const {
        return std::dynamic_pointer_cast<AppDelegate>(kit::Application::shared().delegate());
    }
    std::shared_ptr<kit::AlertView> topAlert() const {
        const auto& alerts = kit::Application::shared().visibleAlerts();
        return alerts.empty() ? nullptr : std::dynamic_pointer_cast<kit::AlertView>(alerts.back());
    }
    size_t alertCount() const { return kit::Application::shared().visibleAlerts().size(); }
    // Lets replies arrive (real input/output; the virtual clock does not move).
    bool awaitRequests(size_t count) {
        return kit::RunLoop::main().runUntil([&] { return simulator.requests().size() >= count; });
    }
    // Until every request made so far was answered and the answers were handled.
    static void settle() { EXPECT_TRUE(awaitNetworkQuiet()) << "requests still under way"; }

    sim::Simulator simulator;

    std::shared_ptr<kit::VirtualClock> clock = world.sharedClock();
    std::unique_ptr<kit::Driver> driver;
};

}  // namespace testing_support
