#pragma once
// What every screen does the same way: its layout under the bars, the uniform back
// button, the background, a right bar button, and the common way out of a screen.

#include <functional>
#include <memory>

#include "kit/ui/Control.h"
#include "kit/ui/Image.h"
#include "kit/ui/ViewController.h"

namespace kit {
class NavigationController;
}

// From system 7.0 on, keeps the screen's content out from under the bars.
void configureStatusBar(kit::ViewController& vc);
// configureStatusBar, then a "nav_back.png" button at the left of the bar that leaves
// through the screen's own back() when it has one (BackOverride), else through back().
void configureLeftBarButtonUniformly(kit::ViewController& vc);
// configureStatusBar, then "home_bg.png" repeated behind the screen.
void configureBackground(kit::ViewController& vc);
// A button of the image at the right of the bar; the action runs only while the screen lives.
void configureRightBarButtonItemImage(kit::ViewController& vc, kit::ImagePtr image, kit::Control::Action action);
void configureLeftBarButtonItemImage(kit::ViewController& vc, kit::ImagePtr image, kit::Control::Action action);

// Leaves the screen, animated, after cancelling the requests it made: pops the top of
// its navigation stack when the stack holds two or more, else dismisses the modal
// presentation the screen belongs to.
void back(kit::ViewController& vc);

// How back() cancels a leaving screen's requests. The API client sits above this
// library and installs it when it is created; before that no request can be in flight.
void setRequestCanceller(std::function<void(const kit::Object& screen)> cancel);

// A screen with state of its own to clear before it leaves (a refresh timer, a
// reminder) derives from this as well and ends its back() with ::back(*this); the
// uniform back button then runs the screen's own way out.
class BackOverride {
public:
    virtual ~BackOverride() = default;
    virtual void back() = 0;
};

// Systems before 5.0 present and dismiss without a completion.
void presentViewController(kit::ViewController& vc, std::shared_ptr<kit::ViewController> controller,
                           std::function<void()> completion, bool animated);
void dismissViewControllerCompletion(kit::ViewController& vc, std::function<void()> completion, bool animated);

// The screen less the status bar, the navigation bar while it shows and the tab bar.
kit::Rect mainBounds(const kit::ViewController& vc);

// The navigation stack of the tab on screen (the key window's root, or its selected tab),
// where a console command pushes the screen it opens; null when there is none.
std::shared_ptr<kit::NavigationController> visibleTabStack();
kit::Rect mainBoundsMinusHeight(const kit::ViewController& vc, double height);
