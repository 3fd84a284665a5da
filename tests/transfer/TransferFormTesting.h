#pragma once
// The whole application on the transfer tab, against the in-process simulator's
// journey planner on the test's clock: the form, the screen on top of its stack, the
// route searches the simulator received, and a rider's typing into the form's fields.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "kit/foundation/RunLoop.h"
#include "kit/location/LocationSource.h"
#include "kit/ui/NavigationController.h"
#include "support/AppTesting.h"
#include "support/TransitTesting.h"
#include "transfer/TransferViewController.h"

namespace transfer_testing {

class TransferFormTest : public testing_support::AppTest {
protected:
    // Launches the application and opens the transfer tab.
    std::shared_ptr<TransferViewController> openForm() {
        launch();
        EXPECT_TRUE(driver->tap("换乘").ok);
        auto form = std::dynamic_pointer_cast<TransferViewController>(navigation()->viewControllers().front());
        EXPECT_TRUE(form);
        return form;
    }
    std::shared_ptr<kit::NavigationController> navigation() const {
        const auto& tabs = delegate()->tabBarController()->viewControllers();
        return std::dynamic_pointer_cast<kit::NavigationController>(tabs[2]);
    }
    std::shared_ptr<kit::ViewController> top() const { return navigation()->topViewController(); }

    // Taps the field, types the text and the return key, as a rider does.
    void fill(const std::string& outlet, const std::string& text) {
        auto tapped = driver->tap("@" + outlet);
        ASSERT_TRUE(tapped.ok) << tapped.message;
        ASSERT_TRUE(driver->type(text + "\n"));
    }
    // Taps a view and lets the push or pop it starts play out.
    void tapAndSettle(const std::string& what) {
        auto tapped = driver->tap(what);
        ASSERT_TRUE(tapped.ok) << tapped.message;
        driver->wait(1);
    }
    // Until every answer arrived and was handled, then past any push it started.
    void answer() {
        settle();
        driver->wait(1);
    }

    std::vector<sim::Call> searches() const {
        std::vector<sim::Call> found;
        for (const auto& call : simulator.requests())
            if (call.path == "/transit/search") found.push_back(call);
        return found;
    }

    // Until the simulator has received that many route searches.
    bool awaitSearches(size_t count) {
        return kit::RunLoop::main().runUntil([&] { return searches().size() >= count; });
    }

    // A device position, heard by the running locators.
    void deliverFix(kit::Coordinate2D wgs84) {
        kit::LocationSource::deliverFix(kit::Location(wgs84.latitude, wgs84.longitude));
        kit::RunLoop::main().runFor(0);
    }

    // The position the route search is sent for a coordinate, as "%f,%f" writes it.
    static std::string sent(kit::Coordinate2D c) {
        return std::to_string(c.latitude) + "," + std::to_string(c.longitude);
    }

    static sim::Fault fault(sim::Fault::Kind kind) {
        sim::Fault f;
        f.kind = kind;
        return f;
    }
};

}  // namespace transfer_testing
