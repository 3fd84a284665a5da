/*
 * Exercises NotificationCenter: observers registered against an owner's shared_ptr, filtered by
 * sender or name, handed a posted object and userInfo, and changed while a post runs. Each test
 * owns its center and appends the tag of each handler called to calls, so both which observers ran
 * and their order can be compared.
 */
#include <gtest/gtest.h>

#include "kit/foundation/NotificationCenter.h"

using namespace kit;

namespace {

// A center of the test's own: the default one has observers that live as long as the
// process.
class NotificationCenterTest : public ::testing::Test {
protected:
    // The int only gives each owner a distinct lifetime; releasing the pointer is what ends its
    // observers.
    std::shared_ptr<int> owner(int id) { return std::make_shared<int>(id); }
    NotificationCenter::Handler record(std::string tag) {
        return [this, tag](const Notification&) { calls.push_back(tag); };
    }

    NotificationCenter center;
    std::vector<std::string> calls;
};

}  // namespace

TEST_F(NotificationCenterTest, ObserversGoAwayWithTheirOwner) {
    auto a = owner(1), b = owner(2);
    center.addObserver(a, "refreshData", record("a"));
    center.addObserver(b, "refreshData", record("b"));
    EXPECT_EQ(center.observerCount("refreshData"), 2u);
    // Releasing b drops its observer with no removeObserver call, so the count falls from 2 to 1.
    b.reset();
    EXPECT_EQ(center.observerCount("refreshData"), 1u);
    center.post("refreshData");
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    EXPECT_EQ(a.use_count(), 1);  // the center holds no strong reference
}

TEST_F(NotificationCenterTest, SenderFilterAndPayload) {
    auto o = owner(1);
    int senderA = 0, senderB = 0;
    center.addObserver(o, "offRemind", record("any"));
    center.addObserver(o, "offRemind", record("fromA"), &senderA);
    Value seenObject, seenInfo;
    center.addObserver(o, "offRemind", [&](const Notification& n) {
        if (n.valueObject()) seenObject = *n.valueObject();
        seenInfo = n.userInfo;
    });
    // From senderB only the unfiltered observers run ("any" and the lambda); from senderA all
    // three run; "other" has no observers, which gives any, any, fromA.
    center.post("offRemind", Value(12), Value::dictionary({{"k", "v"}}), &senderB);
    center.post("offRemind", {}, {}, &senderA);
    center.post("other");
    EXPECT_EQ(calls, (std::vector<std::string>{"any", "any", "fromA"}));
    // The second post carried no object, so valueObject() was null there and seenObject kept the
    // 12 from the first.
    EXPECT_EQ(seenObject, Value(12));
    EXPECT_TRUE(seenInfo.isNull());  // the last post carried none
}

TEST_F(NotificationCenterTest, ChangesDuringAPostWaitForTheNextOne) {
    auto a = owner(1), b = owner(2), c = owner(3);
    center.addObserver(a, "n", [&](const Notification&) {
        calls.push_back("a");
        center.removeObserver(b.get());
        center.addObserver(c, "n", record("c"));
    });
    center.addObserver(b, "n", record("b"));
    // a's handler removes b and adds c during this post: b is no longer called in it, and c is
    // first called on the next post.
    center.post("n");
    EXPECT_EQ(calls, std::vector<std::string>{"a"});
    calls.clear();
    // Removing a by name, with b already gone, leaves only c for the second post.
    center.removeObserver(a.get(), "n");
    center.post("n");
    EXPECT_EQ(calls, std::vector<std::string>{"c"});
}

TEST_F(NotificationCenterTest, RemoveByName) {
    auto o = owner(1);
    center.addObserver(o, "x", record("x"));
    center.addObserver(o, "y", record("y"));
    center.removeObserver(o.get(), "x");
    center.post("x");
    center.post("y");
    EXPECT_EQ(calls, std::vector<std::string>{"y"});
}

namespace {
struct Board {
    int refreshed = 0;
    void refreshData(const Notification&) { ++refreshed; }
};
}  // namespace

TEST_F(NotificationCenterTest, MemberObserver) {
    auto board = std::make_shared<Board>();
    // The member observer ends with board: after reset the post calls nothing and the count is 0.
    center.addObserver(board, "refreshData", &Board::refreshData);
    center.post("refreshData");
    board.reset();
    center.post("refreshData");  // nothing to call, nothing crashes
    EXPECT_EQ(center.observerCount("refreshData"), 0u);
}
