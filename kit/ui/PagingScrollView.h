#pragma once
// A scroll view that turns pages under a finger: the content follows the finger's
// drag, and when the finger lifts it settles on the page nearest to where it was let
// go (or the next one in the finger's way, for a flick), as a swipe through a picture
// guide does. The finger itself is followed by ScrollView, for every scroll view.

#include "kit/ui/ScrollView.h"

namespace kit {

class PagingScrollView : public ScrollView {
    KIT_OBJECT;

protected:
    explicit PagingScrollView(Rect frame = {});
};

}  // namespace kit
