#include "app/PMViewController.h"

#include "util/GlobalPopupAlert.h"
#include "kit/foundation/Dispatch.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/View.h"
#include "util/ViewControllerHelpers.h"

namespace {

constexpr kit::TimeInterval tipDuration = 1.5;
// Long enough for the overlay's own fade to finish first.
constexpr kit::TimeInterval tipAfterHUDDelay = 0.3;

// Needs nothing of the screen, so a toast asked for just before leaving still shows.
void showToast(const std::string& text) { GlobalPopupAlert::show(text, tipDuration); }

// The topmost overlay that is still up. One that is fading out stays a subview until its
// fade ends; a second hide landing on it would leave the overlay beneath on screen for good.
std::shared_ptr<kit::ProgressHUD> shownHUD(kit::View* view) {
    auto huds = kit::ProgressHUD::allHUDsForView(view);
    for (auto it = huds.rbegin(); it != huds.rend(); ++it)
        if ((*it)->isShowing()) return *it;
    return nullptr;
}

}  // namespace

void PMViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
}

void PMViewController::showHUD() { showHUDFromTitle("加载中..."); }

void PMViewController::showHUDFromTitle(const std::string& title) {
    kit::dispatch::main([weak = weakSelf<PMViewController>(), title] {
        auto screen = weak.lock();
        if (!screen) return;
        auto hud = kit::ProgressHUD::showHUDAddedTo(screen->view().get(), true);
        hud->setLabelText(title);
    });
}

void PMViewController::setHUDTitle(const std::string& title) {
    if (auto hud = shownHUD(view().get())) hud->setLabelText(title);
}

void PMViewController::hideHUD() {
    kit::dispatch::main([weak = weakSelf<PMViewController>()] {
        auto screen = weak.lock();
        if (!screen) return;
        if (auto hud = shownHUD(screen->view().get())) {
            hud->setRemoveFromSuperViewOnHide(true);
            hud->hide(true);
        }
    });
}

void PMViewController::showTip(const std::string& text) {
    kit::dispatch::main([text] { showToast(text); });
}

void PMViewController::showTipWaitHUD(const std::string& text) {
    kit::dispatch::after(tipAfterHUDDelay, [text] { showToast(text); });
}
