// The pull-to-refresh header over a list: a pull past its threshold loads, a short one
// does not, the loading state's inset and offset, manual loading, the end of loading,
// and what it asks its delegate.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "kit/foundation/RunLoop.h"
#include "kit/ui/PullToRefreshHeader.h"
#include "support/TestWorld.h"
#include "support/UiState.h"

using namespace kit;

namespace {

// A list that forwards its scrolling to the header and counts the triggers.
class List : public PullToRefreshHeaderDelegate, public ScrollViewDelegate {
public:
    // The header calls this for a pull released past its threshold and for a manual start; setting
    // loading mirrors a source that starts at once, which is why the second pull in
    // OnlyAPullPastTheThresholdLoads triggers nothing.
    void refreshHeaderDidTriggerRefresh(PullToRefreshHeader&) override {
        ++triggers;
        loading = true;
    }
    bool refreshHeaderDataSourceIsLoading(PullToRefreshHeader&) override { return loading; }
    // An empty optional means no recorded update; ManualLoadingAndItsEnd shows the header then
    // leaves the last-updated label empty.
    std::optional<TimeInterval> refreshHeaderDataSourceLastUpdated(PullToRefreshHeader&) override { return updated; }
    // The scroll view's delegate is the list, so the header hears scrolling and drag ends only
    // through these forwards; without them a pull would never change its state.
    void scrollViewDidScroll(ScrollView& s) override { header->scrollViewDidScroll(s); }
    void scrollViewDidEndDragging(ScrollView& s, bool) override { header->scrollViewDidEndDragging(s); }

    std::shared_ptr<PullToRefreshHeader> header;
    int triggers = 0;
    bool loading = false;
    std::optional<TimeInterval> updated;
};

}  // namespace

class PullToRefresh : public testing_support::WorldTest<testing_support::UiState> {
protected:
    void SetUp() override {
        scroll->setContentSize({320, 1000});
        // The header sits above the content, from y -400 to 0, so it shows only when the content
        // is pulled down past its top.
        list->header = make<PullToRefreshHeader>(Rect(0, -400, 320, 400));
        list->header->setDelegate(list);
        scroll->addSubview(list->header);
        // The list becomes the scroll delegate last, after header is set, because its forwards
        // dereference header.
        scroll->setDelegate(list);
    }
    std::shared_ptr<ScrollView> scroll = make<ScrollView>(Rect{0, 64, 320, 400});
    std::shared_ptr<List> list = std::make_shared<List>();
};

TEST_F(PullToRefresh, OnlyAPullPastTheThresholdLoads) {
    struct Case {
        double pull;
        int triggers;
    };
    // The cases bracket the threshold: pulls of 64 or less leave the header normal, and 65 or more
    // trigger once.
    for (const Case& c : {Case{40, 0}, Case{64, 0}, Case{65, 1}, Case{120, 1}}) {
        SCOPED_TRACE(c.pull);
        // Each case clears the counters and ends any earlier load, so the header starts normal
        // with no inset.
        list->triggers = 0;
        list->loading = false;
        list->header->scrollViewDataSourceDidFinishedLoading(*scroll);
        scroll->setContentOffset({0, 0});
        scroll->pullDown(c.pull);
        EXPECT_EQ(list->triggers, c.triggers);
        if (c.triggers) {
            EXPECT_EQ(list->header->state(), PullToRefreshHeader::State::Loading);
            // While loading, the header holds a 60-point top inset with the offset at -60, keeping
            // its strip in view.
            EXPECT_EQ(scroll->contentInset().top, 60);
            EXPECT_EQ(scroll->contentOffset().y, -60);
            EXPECT_EQ(list->header->statusLabel()->text(), "加载中...");
        } else {
            EXPECT_EQ(list->header->state(), PullToRefreshHeader::State::Normal);
            EXPECT_EQ(scroll->contentOffset().y, 0) << "back to the top";
            EXPECT_EQ(scroll->contentInset().top, 0);
        }
    }
    // While it loads another pull asks nothing.
    scroll->pullDown(120);
    EXPECT_EQ(list->triggers, 1);
}

TEST_F(PullToRefresh, ManualLoadingAndItsEnd) {
    list->updated = 1715299200;  // 2024-05-10 08:00 in the city
    list->header->showLoading(*scroll);
    EXPECT_EQ(list->triggers, 0) << "showing the state calls nothing";
    // A manual start asks the delegate just as a pull does and sets the same inset and offset.
    list->header->startManualLoading();
    EXPECT_EQ(list->triggers, 1);
    EXPECT_EQ(scroll->contentInset().top, 60);
    EXPECT_EQ(scroll->contentOffset().y, -60);

    list->loading = false;
    // Ending the load returns state, inset and offset to the top and rereads the update time into
    // the label.
    list->header->scrollViewDataSourceDidFinishedLoading(*scroll);
    EXPECT_EQ(list->header->state(), PullToRefreshHeader::State::Normal);
    EXPECT_EQ(scroll->contentInset().top, 0);
    EXPECT_EQ(scroll->contentOffset().y, 0);
    EXPECT_EQ(list->header->lastUpdatedLabel()->text(), "最后更新: 2024-05-10 08:00");
    EXPECT_EQ(list->header->statusLabel()->text(), "下拉可以刷新...");
    list->updated.reset();
    // With no update time, refreshing empties the label.
    list->header->refreshLastUpdatedDate();
    EXPECT_EQ(list->header->lastUpdatedLabel()->text(), "");
}

TEST_F(PullToRefresh, AHeaderWithoutDelegateLoadsNothing) {
    // With an empty delegate neither a pull nor a manual start reaches the list.
    list->header->setDelegate({});
    scroll->pullDown(100);
    list->header->startManualLoading();
    EXPECT_EQ(list->triggers, 0);
}
