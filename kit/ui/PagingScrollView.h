#pragma once
// A scroll view that turns pages under a finger: the content follows the finger's
// drag, and when the finger lifts it settles on the page nearest to where it was let
// go, as a swipe through a picture guide does.

#include "kit/ui/ScrollView.h"

namespace kit {

class PagingScrollView : public ScrollView {
    KIT_OBJECT;

protected:
    explicit PagingScrollView(Rect frame = {});

public:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

private:
    bool tracking_ = false;
    Point start_;        // where the finger went down, in window coordinates
    Point startOffset_;  // the content offset then
};

}  // namespace kit
