#pragma once
// Shared by the controller tests: a world with a fresh application on a virtual clock,
// and screens that write their appearance calls into one log so the order across
// screens shows.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

namespace kit::testing {

using Log = std::vector<std::string>;

class LoggingScreen : public ViewController {
public:
    LoggingScreen(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {
        setTitle(name_);
    }
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool animated) override { note("willAppear"); }
    void viewDidAppear(bool animated) override { note("didAppear"); }
    void viewWillDisappear(bool animated) override { note("willDisappear"); }
    void viewDidDisappear(bool animated) override { note("didDisappear"); }

private:
    void note(const std::string& what) { log_->push_back(name_ + "." + what); }
    std::string name_;
    std::shared_ptr<Log> log_;
};

class ControllerTest : public testing_support::WorldTest<testing_support::UiState> {
protected:
    std::shared_ptr<LoggingScreen> screen(const std::string& name) { return make<LoggingScreen>(name, log); }
    // A visible key window showing root; the log starts empty afterwards.
    std::shared_ptr<Window> show(const std::shared_ptr<ViewController>& root) {
        auto window = make<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        log->clear();
        return window;
    }
    // Lets animated transitions finish.
    void settle() { RunLoop::main().runFor(1); }
    Log takeLog() { return std::exchange(*log, {}); }

    std::shared_ptr<Log> log = std::make_shared<Log>();
};

}  // namespace kit::testing
