#pragma once
// For widget tests driven as a rider would: an application whose window shows one
// screen (in a navigation controller, as the application's screens are), launched
// through kit::Driver on a virtual clock.

#include <memory>
#include <string>
#include <vector>

#include "ControllerTesting.h"
#include "kit/foundation/Text.h"
#include "kit/frontend/Driver.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Responder.h"

namespace kit::testing {

class OneScreenDelegate : public ApplicationDelegate {
public:
    explicit OneScreenDelegate(std::shared_ptr<ViewController> screen) : screen_(std::move(screen)) {}
    bool didFinishLaunchingWithOptions(const Value&) override {
        window_ = make<Window>();
        window_->setRootViewController(make<NavigationController>(screen_));
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<ViewController> screen_;
    std::shared_ptr<Window> window_;
};

class DriverFixture : public ControllerTest {
protected:
    void TearDown() override {
        if (auto responder = Responder::currentFirstResponder()) responder->resignFirstResponder();
        ControllerTest::TearDown();
    }
    void launch(std::shared_ptr<ViewController> screen) {
        screen_ = std::move(screen);
        driver.launch();
    }
    std::vector<std::string> screenLines() { return text::split(text::trim(driver.screenText(), "\n"), "\n"); }
    // A tap that must land, with the driver's reason when it does not.
    void tap(const std::string& what) {
        auto result = driver.tap(what);
        ASSERT_TRUE(result.ok) << result.message;
    }

    std::shared_ptr<ViewController> screen_;
    Driver driver{[this] { return make<OneScreenDelegate>(screen_); }};
};

}  // namespace kit::testing
