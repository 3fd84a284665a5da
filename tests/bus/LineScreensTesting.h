#pragma once
// What the tests of the line search, the line list and the stations of a line share:
// the whole application against the simulator, the lines tab's screens, the requests
// the simulator saw, and a table of every way the simulator can fail a request.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ASTableViewController.h"
#include "bus/HomeViewController.h"
#include "core/FileCache.h"
#include "core/SubBus.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "sim/Fault.h"
#include "support/AppTesting.h"

namespace testing_support {

class LineScreensTest : public AppTest {
protected:
    static constexpr const char* shenzhen = "860515";

    // Launches with the line history of the default city (counted entries), and waits
    // for the launch's requests, the home screen's line list among them.
    kit::Driver& launchHome(const kit::Value& history = kit::Value()) {
        if (history.isArray()) {
            kit::UserDefaults::standard().setObject(history, historyKey(shenzhen));
            kit::UserDefaults::standard().synchronize();
        }
        launch();
        guideAlreadySeen();
        settle();
        return *driver;
    }

    static std::string historyKey(const std::string& city) { return "LineSearchCacheKey_" + city; }
    static kit::Value history(const std::string& city) {
        return kit::UserDefaults::standard().valueForKey(historyKey(city));
    }

    std::shared_ptr<kit::NavigationController> linesTab() const {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(0));
    }
    std::shared_ptr<HomeViewController> home() const {
        return std::dynamic_pointer_cast<HomeViewController>(linesTab()->viewControllers().front());
    }
    std::shared_ptr<kit::ViewController> top() const { return linesTab()->topViewController(); }
    template <class T>
    std::shared_ptr<T> topAs() const {
        return std::dynamic_pointer_cast<T>(top());
    }
    // Puts a screen on the lines tab as an opener does, and lets the push finish.
    void show(const std::shared_ptr<kit::ViewController>& screen) {
        screen->setHidesBottomBarWhenPushed(true);
        linesTab()->pushViewController(screen, true);
        driver->wait(1);
    }

    void tap(const std::string& what) {
        auto result = driver->tap(what);
        EXPECT_TRUE(result.ok) << what << ": " << result.message;
    }
    // Lets the answers arrive, pushes run and slides and fades end.
    void pass(double seconds = 1) {
        settle();
        driver->wait(seconds);
        settle();
    }

    std::vector<sim::Call> callsFor(const std::string& operation) const {
        std::vector<sim::Call> found;
        for (const auto& call : simulator.requests())
            if (call.operation() == operation) found.push_back(call);
        return found;
    }
    size_t lineRequests() const {
        return callsFor("getnearcarinfov4").size() + callsFor("getnearcarinfov3").size();
    }

    const sim::Line& simLine(const std::string& name) const { return *simulator.city().line(shenzhen, name); }

    // One direction of a line as the file cache gives it, stations and all.
    std::shared_ptr<SubBus> fetchDirection(int directionId, const std::string& name) {
        std::shared_ptr<SubBus> found;
        FileCache::sharedCache()->onGetDataFromParam(
            kit::Value::dictionary({{"type", "type_id"}, {"id", directionId}, {"name", name}}),
            [&found](const std::shared_ptr<SubBus>& line, const std::vector<std::shared_ptr<SubBus>>&,
                     const ApiError*) { found = line; });
        settle();
        return found;
    }

    // The texts of a table's rows in view, section by section.
    static std::vector<std::string> rowTexts(kit::TableView& table) {
        std::vector<std::string> texts;
        for (const auto& cell : table.visibleCells()) texts.push_back(cell->textLabel()->text());
        return texts;
    }

    // Fails the next request of the operation that way (sticky, for retries).
    static sim::Fault fault(sim::Fault::Kind kind) {
        sim::Fault f;
        f.kind = kind;
        f.sticky = true;
        return f;
    }
    static sim::Fault envelope(int errcode) {
        sim::Fault f = fault(sim::Fault::Kind::Envelope);
        f.errcode = errcode;
        f.msg = "失败";
        return f;
    }
    static sim::Fault body(const std::string& text) {
        sim::Fault f = fault(sim::Fault::Kind::Body);
        f.body = text;
        return f;
    }

    // A line request failing in every way the simulator plays, and the client's toast
    // for it: "" where the client read a reply that holds no line, which each screen
    // answers in its own way.
    struct Failure {
        const char* name;
        sim::Fault fault;
        std::string clientToast;
    };
    // Until the failed request has been answered and handled; an unanswered one waits
    // for the client's timeout, on the virtual clock.
    void awaitFailure(const Failure& failure) {
        if (failure.fault.kind == sim::Fault::Kind::Timeout) {
            ASSERT_TRUE(awaitRequests(1));
            driver->wait(31);
        }
        pass(0.5);
    }
    static std::vector<Failure> failures() {
        using Kind = sim::Fault::Kind;
        sim::Fault redirect = fault(Kind::Redirect);
        redirect.location = "http://elsewhere.invalid/";
        return {
            {"HTTP 500", fault(Kind::Status), "查询失败"},
            {"no answer", fault(Kind::Timeout), "查询失败"},
            {"dropped", fault(Kind::Drop), "查询失败"},
            {"empty", fault(Kind::Empty), "查询失败"},
            {"truncated", fault(Kind::Truncated), "查询失败"},
            {"not JSON", fault(Kind::NotJson), "查询失败"},
            {"redirect", redirect, "查询失败"},
            {"no such line", envelope(10001), "无此线路"},
            {"no such station", envelope(10002), "无此站点"},
            {"other envelope failure", envelope(20001), "查询失败"},
            {"data as text", fault(Kind::DataAsText), ""},
            {"no data", body(R"({"success":true,"tm":3})"), ""},
            {"empty line list", body(R"({"success":true,"tm":3,"data":{"lines":[]}})"), ""},
        };
    }
};

}  // namespace testing_support
