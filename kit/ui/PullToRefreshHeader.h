#pragma once
// The pull-to-refresh header of a list: a view above the content (at minus the list's
// height) that follows the scrolling. Pulled past its threshold and let go, or started
// by hand, it shows its loading state (the list's top inset 60 with the offset at -60,
// over 0.2 s) and calls its delegate's trigger; when the delegate says the load is
// done it slides back. It asks the delegate whether a load runs and for the date of the
// last update, which it shows.

#include <memory>
#include <optional>

#include "kit/foundation/Clock.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/View.h"

namespace kit {

class PullToRefreshHeader;

class PullToRefreshHeaderDelegate {
public:
    virtual ~PullToRefreshHeaderDelegate() = default;
    virtual void refreshHeaderDidTriggerRefresh(PullToRefreshHeader& header) = 0;
    virtual bool refreshHeaderDataSourceIsLoading(PullToRefreshHeader& header) = 0;
    // Seconds since 1970 of the last update; nothing shows no date.
    virtual std::optional<TimeInterval> refreshHeaderDataSourceLastUpdated(PullToRefreshHeader& header) {
        return std::nullopt;
    }
};

class PullToRefreshHeader : public View {
    KIT_OBJECT;

public:
    enum class State { Normal, Pulling, Loading };
    // How far past the top a pull must go to load.
    static constexpr double threshold = 65;
    // The room the loading state keeps above the content.
    static constexpr double loadingInset = 60;
    static constexpr TimeInterval slideDuration = 0.2;

protected:
    explicit PullToRefreshHeader(Rect frame);

public:
    void didInit() override;

    // A header as wide and as tall as the list, above its content, added to it, with
    // the date of the delegate's last update.
    static std::shared_ptr<PullToRefreshHeader> addedTo(ScrollView& list,
                                                        std::weak_ptr<PullToRefreshHeaderDelegate> delegate);

    std::shared_ptr<PullToRefreshHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PullToRefreshHeaderDelegate> delegate) { delegate_ = std::move(delegate); }
    State state() const { return state_; }

    // Asks the delegate for the date of the last update and shows it.
    void refreshLastUpdatedDate();

    // The list forwards these two from its scroll view delegate.
    void scrollViewDidScroll(ScrollView& scrollView);
    // Past the threshold and not loading: the loading state, then the trigger.
    void scrollViewDidEndDragging(ScrollView& scrollView);

    // The loading state without a pull (the list's inset and offset slide to it).
    void showLoading(ScrollView& scrollView);
    // Calls the delegate's trigger, as a pull does.
    void startManualLoading();
    // Both: what a list does each time it comes on screen.
    void beginLoading(ScrollView& scrollView) {
        showLoading(scrollView);
        startManualLoading();
    }
    // Back to the normal state; the inset slides back to 0.
    void scrollViewDataSourceDidFinishedLoading(ScrollView& scrollView);

    const std::shared_ptr<Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }

private:
    void setState(State state);
    bool delegateIsLoading();

    std::weak_ptr<PullToRefreshHeaderDelegate> delegate_;
    State state_ = State::Normal;
    std::shared_ptr<Label> statusLabel_;
    std::shared_ptr<Label> lastUpdatedLabel_;
    std::shared_ptr<ActivityIndicatorView> activityView_;
};

}  // namespace kit
