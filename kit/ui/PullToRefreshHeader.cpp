/*
 * Moves the header between Normal, Pulling and Loading from the list's scroll callbacks. While
 * dragging, crossing the threshold flips between Normal and Pulling. Letting go past it enters
 * Loading and calls the delegate's trigger, and the finished-loading call slides the inset back to
 * Normal. While loading, each scroll keeps the top inset within the header's visible part;
 * otherwise a drag resets it to 0. The delegate is held weakly, and a gone delegate counts as not
 * loading and as having no date.
 */
#include "kit/ui/PullToRefreshHeader.h"

#include <algorithm>

#include "kit/foundation/DateFormatter.h"

namespace kit {

PullToRefreshHeader::PullToRefreshHeader(Rect frame) : View(frame) {}

void PullToRefreshHeader::didInit() {
    View::didInit();
    setAutoresizingMask(FlexibleWidth);
    setBackgroundColor(Color::rgb255(226, 231, 237));
    // The header sits above the content and only its bottom edge is pulled into view, so the
    // labels and spinner are placed from the height h upward.
    const double w = frame().size.width, h = frame().size.height;

    lastUpdatedLabel_ = make<Label>(Rect(0, h - 30, w, 20));
    lastUpdatedLabel_->setAutoresizingMask(FlexibleWidth);
    lastUpdatedLabel_->setFont(Font::systemFont(12));
    lastUpdatedLabel_->setTextColor(Color::rgb255(87, 108, 137));
    lastUpdatedLabel_->setBackgroundColor(Color::clear());
    lastUpdatedLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(lastUpdatedLabel_);

    statusLabel_ = make<Label>(Rect(0, h - 48, w, 20));
    statusLabel_->setAutoresizingMask(FlexibleWidth);
    statusLabel_->setFont(Font::boldSystemFont(13));
    statusLabel_->setTextColor(Color::rgb255(87, 108, 137));
    statusLabel_->setBackgroundColor(Color::clear());
    statusLabel_->setTextAlignment(TextAlignment::Center);
    addSubview(statusLabel_);

    activityView_ = make<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
    activityView_->setFrame(Rect(25, h - 38, 20, 20));
    addSubview(activityView_);

    // The delegate is not set yet here, so the date stays empty until addedTo refreshes it.
    setState(State::Normal);
}

std::shared_ptr<PullToRefreshHeader> PullToRefreshHeader::addedTo(ScrollView& list,
                                                                 std::weak_ptr<PullToRefreshHeaderDelegate> delegate) {
    const Rect bounds = list.bounds();
    // At y = −height the header's bottom edge meets the top of the content.
    auto header = make<PullToRefreshHeader>(Rect(0, -bounds.height(), bounds.width(), bounds.height()));
    header->setDelegate(std::move(delegate));
    list.addSubview(header);
    header->refreshLastUpdatedDate();
    return header;
}

bool PullToRefreshHeader::delegateIsLoading() {
    auto d = delegate();
    return d && d->refreshHeaderDataSourceIsLoading(*this);
}

void PullToRefreshHeader::refreshLastUpdatedDate() {
    auto d = delegate();
    auto date = d ? d->refreshHeaderDataSourceLastUpdated(*this) : std::nullopt;
    // Without a date the label is cleared.
    lastUpdatedLabel_->setText(date ? "最后更新: " + DateFormatter::format(*date, "yyyy-MM-dd HH:mm") : std::string());
}

void PullToRefreshHeader::setState(State state) {
    switch (state) {
    case State::Pulling:
        statusLabel_->setText("松开即可刷新...");
        break;
    case State::Normal:
        statusLabel_->setText("下拉可以刷新...");
        // Only the Normal state stops the spinner and rereads the date.
        activityView_->stopAnimating();
        refreshLastUpdatedDate();
        break;
    case State::Loading:
        statusLabel_->setText("加载中...");
        activityView_->startAnimating();
        break;
    }
    state_ = state;
}

void PullToRefreshHeader::scrollViewDidScroll(ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (state_ == State::Loading) {
        // The inset follows a list scrolled up while loading, so the content does not
        // stay pushed down under a header that went out of view.
        const double top = std::min(std::max(-y, 0.0), loadingInset);
        EdgeInsets inset = scrollView.contentInset();
        if (inset.top != top) {
            inset.top = top;
            scrollView.setContentInset(inset);
        }
        return;
    }
    // Only a drag by the user moves between Normal and Pulling.
    if (!scrollView.isDragging()) return;
    const bool loading = delegateIsLoading();
    // Pulling falls back only for an offset between −65 and 0, and neither change happens while
    // the delegate reports loading.
    if (state_ == State::Pulling && y > -threshold && y < 0 && !loading)
        setState(State::Normal);
    else if (state_ == State::Normal && y < -threshold && !loading)
        setState(State::Pulling);
    // Outside loading, any leftover top inset is reset during a drag.
    if (scrollView.contentInset().top != 0) {
        EdgeInsets inset = scrollView.contentInset();
        inset.top = 0;
        scrollView.setContentInset(inset);
    }
}

void PullToRefreshHeader::scrollViewDidEndDragging(ScrollView& scrollView) {
    // Example: an offset of −70 starts loading; −50 returns without doing anything.
    if (scrollView.contentOffset().y > -threshold || delegateIsLoading()) return;
    showLoading(scrollView);
    startManualLoading();
}

void PullToRefreshHeader::showLoading(ScrollView& scrollView) {
    setState(State::Loading);
    // The animation holds the list weakly. This needs the list to be owned by a shared_ptr.
    std::weak_ptr<ScrollView> weak = std::dynamic_pointer_cast<ScrollView>(scrollView.shared_from_this());
    View::animate(slideDuration, [weak] {
        auto list = weak.lock();
        if (!list) return;
        EdgeInsets inset = list->contentInset();
        inset.top = loadingInset;
        list->setContentInset(inset);
        // Offset −60 keeps the header's bottom 60 points in view above the content.
        list->setContentOffset({list->contentOffset().x, -loadingInset});
    });
}

void PullToRefreshHeader::startManualLoading() {
    // This keeps the header alive through the callback, even if the delegate drops its own
    // reference meanwhile.
    auto keepAlive = shared_from_this();
    if (auto d = delegate()) d->refreshHeaderDidTriggerRefresh(*this);
}

void PullToRefreshHeader::scrollViewDataSourceDidFinishedLoading(ScrollView& scrollView) {
    std::weak_ptr<ScrollView> weak = std::dynamic_pointer_cast<ScrollView>(scrollView.shared_from_this());
    View::animate(slideDuration, [weak] {
        auto list = weak.lock();
        if (!list) return;
        EdgeInsets inset = list->contentInset();
        inset.top = 0;
        list->setContentInset(inset);
        // The list settles at its top as the room above the content goes.
        if (list->contentOffset().y < 0) list->setContentOffset({list->contentOffset().x, 0});
    });
    // The state changes after the slide is scheduled. Normal also refreshes the shown date.
    setState(State::Normal);
}

}  // namespace kit
