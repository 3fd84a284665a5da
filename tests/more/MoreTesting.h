#pragma once
// What the tests of the notice board, the ratings and the corrections share: the whole
// application against the simulator, the screens pushed as their openers push them,
// and the simulator's ways of failing a request with the client's toast for each.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bus/LineScreensTesting.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TabBarController.h"
#include "more/NoticeViewController.h"
#include "sim/CommunityOperations.h"

namespace testing_support {

class MoreTest : public LineScreensTest {
protected:
    std::shared_ptr<kit::NavigationController> moreTab() const {
        return std::dynamic_pointer_cast<kit::NavigationController>(
            delegate()->tabBarController()->viewControllers().at(3));
    }
    // The notice board on the more tab, as the more tab opens it, once its first page
    // was answered (unless that request is held).
    // The board pushed on the more tab, as it is before anything answers.
    std::shared_ptr<NoticeViewController> pushBoard() {
        delegate()->tabBarController()->setSelectedIndex(3);
        auto board = kit::make<NoticeViewController>(kit::TableViewStyle::Plain);
        board->setHidesBottomBarWhenPushed(true);
        moreTab()->pushViewController(board, true);
        return board;
    }
    std::shared_ptr<NoticeViewController> openBoard(bool awaitAnswer = true) {
        auto board = pushBoard();
        if (awaitAnswer) pass(0.6);
        else driver->wait(1);
        return board;
    }
    // A direction of a line as the line screens hold it.
    std::shared_ptr<SubBus> direction(const std::string& name, size_t index = 0) {
        return fetchDirection(simLine(name).directions.at(index).id, name);
    }
    // A line of the default city whose outbound direction has that many ratings at the start.
    std::string lineWithRatings(size_t count) const {
        for (const sim::Line* line : simulator.city().linesOf(shenzhen))
            if (sim::Community::seededRatings(simulator.city(), line->directions[0].id) == count) return line->name;
        ADD_FAILURE() << "no line with " << count << " ratings";
        return {};
    }

    static kit::Value defaultsValue(const std::string& key) { return kit::UserDefaults::standard().valueForKey(key); }

    // The calls of an operation and one of their parameters.
    std::vector<std::string> paramOf(const std::string& operation, const std::string& key) const {
        std::vector<std::string> values;
        for (const auto& call : callsFor(operation)) values.push_back(call.has(key) ? call.param(key) : "(none)");
        return values;
    }

    // The simulator's ways of failing, without the replies that read as a successful
    // empty answer, for screens that only tell success from failure.
    static std::vector<Failure> requestFailures() {
        std::vector<Failure> all;
        for (Failure f : failures()) {
            if (f.fault.kind == sim::Fault::Kind::Envelope && f.fault.errcode != 20001) continue;
            if (f.fault.kind == sim::Fault::Kind::DataAsText || f.fault.kind == sim::Fault::Kind::Body) continue;
            all.push_back(f);
        }
        return all;
    }
};

}  // namespace testing_support
