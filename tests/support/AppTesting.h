#pragma once
// The whole application in-process on a virtual clock, driven like a rider, talking
// over loopback to the in-process simulator on the same clock, with every process-wide
// service back to its first state before each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "core/Connect.h"
#include "core/TarvexEngine.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HttpEngine.h"
#include "kit/net/Reachability.h"
#include "kit/services/ServicesRegistry.h"
#include "kit/ui/AlertView.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/frontend/Driver.h"
#include "sim/Simulator.h"
#include "support/SharedClock.h"

namespace testing_support {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock = std::make_shared<kit::VirtualClock>(kServiceTime);
        kit::Clock::setCurrent(clock);
        resetProcessState();
        kit::UserDefaults::standard().resetForTests();
        ASSERT_TRUE(simulator.start());
        shareClock(simulator);
        for (const auto& [hostAndPort, address] : simulator.hostMappings())
            kit::net::HttpEngine::setHostMapping(hostAndPort, address);
    }
    void TearDown() override {
        kit::dispatch::waitForBackgroundWork();
        resetProcessState();
        simulator.stop();
        kit::net::HttpEngine::clearHostMappings();
        kit::Clock::setCurrent(nullptr);
    }

    // Everything but the settings on disk, as after the process has ended.
    void resetProcessState() {
        kit::dispatch::waitForBackgroundWork();
        driver.reset();
        TarvexEngine::shareEngine()->engine().cancelAll();
        kit::net::Reachability::setDeviceStatus(kit::net::NetworkStatus::ReachableViaWiFi);
        Connect::sharedConnect()->setMode(1);
        kit::Application::shared().resetForTests();
        kit::RunLoop::main().reset();
        kit::NotificationCenter::defaultCenter().reset();
        kit::services::ServicesRegistry::resetForTests();
        kit::Device::reset();
    }

    kit::Driver& launch(kit::Value options = {}) {
        driver = std::make_unique<kit::Driver>([] { return kit::make<AppDelegate>(); });
        driver->launch(std::move(options));
        return *driver;
    }
    // A new process on the same sandbox: settings are read again from disk.
    kit::Driver& relaunch(kit::Value options = {}) {
        resetProcessState();
        kit::UserDefaults::standard().reload();
        return launch(std::move(options));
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
        return kit::RunLoop::main().runUntil([&] { return simulator.requests().size() >= count; }, 10);
    }
    void settle(double seconds = 0.3) { kit::RunLoop::main().runUntil([] { return false; }, seconds); }

    sim::Simulator simulator;

    std::shared_ptr<kit::VirtualClock> clock;
    std::unique_ptr<kit::Driver> driver;
};

}  // namespace testing_support
