#include "app/PMViewController.h"

#include "app/GlobalPopupAlert.h"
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
    if (auto hud = kit::ProgressHUD::HUDForView(view().get())) hud->setLabelText(title);
}

void PMViewController::hideHUD() {
    kit::dispatch::main([weak = weakSelf<PMViewController>()] {
        if (auto screen = weak.lock()) kit::ProgressHUD::hideHUDForView(screen->view().get(), true);
    });
}

void PMViewController::showTip(const std::string& text) {
    kit::dispatch::main([text] { showToast(text); });
}

void PMViewController::showTipWaitHUD(const std::string& text) {
    kit::dispatch::after(tipAfterHUDDelay, [text] { showToast(text); });
}
