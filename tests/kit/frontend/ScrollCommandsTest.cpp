#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/frontend/Driver.h"
#include "kit/frontend/ScrollCommands.h"
#include "kit/ui/Application.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

// A window with a list behind a text view: the commands scroll the list.
class ListDelegate : public ApplicationDelegate, public ScrollViewDelegate {
public:
    bool didFinishLaunchingWithOptions(const Value&) override {
        window = make<Window>();
        list = make<ScrollView>(Rect(0, 64, 320, 400));
        list->setContentSize({320, 1000});
        list->setDelegate(std::static_pointer_cast<ScrollViewDelegate>(
            std::dynamic_pointer_cast<ListDelegate>(Application::shared().delegate())));
        window->addSubview(list);
        window->addSubview(make<TextView>(Rect(0, 470, 320, 90)));
        window->makeKeyAndVisible();
        return true;
    }
    void scrollViewDidEndDragging(ScrollView& s, bool) override {
        endedAt.push_back(s.contentOffset().y);
        // As a refresh header would: room above the content for a long pull.
        if (s.contentOffset().y <= -65) s.setContentInset({60, 0, 0, 0});
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ScrollView> list;
    std::vector<double> endedAt;
};

}  // namespace

using ScrollCommands = testing_support::WorldTest<testing_support::UiState>;

TEST_F(ScrollCommands, ScrollAndPullTheFrontMostList) {
    Driver driver([] { return make<ListDelegate>(); });
    EXPECT_EQ(driver.runCommand("scroll 0 100"), "error: no scroll view on screen");
    driver.launch();
    auto app = std::dynamic_pointer_cast<ListDelegate>(Application::shared().delegate());
    ASSERT_TRUE(app);

    EXPECT_EQ(driver.runCommand("scroll 0 100"), "offset (0, 100)");
    EXPECT_EQ(driver.runCommand("scroll 0 5000"), "offset (0, 600)") << "within the content";
    EXPECT_EQ(driver.runCommand("scroll 0 -5000"), "offset (0, 0)");
    // A short pull springs back; a long one stays where the list made room.
    EXPECT_EQ(driver.runCommand("pull 30"), "offset (0, 0)");
    EXPECT_EQ(driver.runCommand("pull"), "offset (0, -60)");
    EXPECT_EQ(app->endedAt, (std::vector<double>{100, 600, 0, -30, -80}));
    for (const char* bad : {"scroll", "scroll 1", "scroll a b", "scroll 1 2 3"})
        EXPECT_EQ(driver.runCommand(bad), "error: scroll DX DY") << bad;
    for (const char* bad : {"pull 0", "pull -5", "pull x", "pull 1 2"})
        EXPECT_EQ(driver.runCommand(bad), "error: pull [POINTS]") << bad;
}

// The window's wheel: the list under the pointer moves within its content; a strip that
// only moves sideways takes a vertical turn sideways; a paging one turns a page; over
// nothing that scrolls, nothing moves.
TEST_F(ScrollCommands, TheWheelScrollsWhatIsUnderThePointer) {
    Driver driver([] { return make<ListDelegate>(); });
    driver.launch();
    auto app = std::dynamic_pointer_cast<ListDelegate>(Application::shared().delegate());
    ASSERT_TRUE(app);
    auto strip = make<ScrollView>(Rect(0, 0, 320, 60));
    strip->setContentSize({960, 60});
    strip->setPagingEnabled(true);
    app->window->addSubview(strip);

    const Point overList{160, 300};
    EXPECT_TRUE(scrollWheelAt(overList, 0, 40));
    EXPECT_EQ(app->list->contentOffset(), Point(0, 40));
    EXPECT_TRUE(scrollWheelAt(overList, 0, 5000));
    EXPECT_EQ(app->list->contentOffset(), Point(0, 600));
    EXPECT_FALSE(scrollWheelAt(overList, 0, 40)) << "at its end";
    EXPECT_FALSE(scrollWheelAt(overList, 40, 0)) << "no wider than the view";

    EXPECT_TRUE(scrollWheelAt({160, 30}, 0, 40));
    EXPECT_EQ(strip->contentOffset(), Point(320, 0));
    EXPECT_TRUE(scrollWheelAt({160, 30}, 0, -40));
    EXPECT_EQ(strip->contentOffset(), Point(0, 0));

    EXPECT_FALSE(scrollWheelAt({160, 520}, 0, 40)) << "the text view below the list";
}
