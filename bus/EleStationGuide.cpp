/*
 * Shows and dismisses the arrival board's one-time guide. show adds a full-window button that
 * fades in over 1 s, but only while kGuideEleKey is true. hide turns the setting off and saves it,
 * then fades the button out and removes it.
 */
#include "bus/EleStationGuide.h"

#include "core/PublicMigration.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Window.h"

namespace eleStationGuide {

std::shared_ptr<kit::Button> show(const std::weak_ptr<kit::Object>& owner, std::function<void()> tapped) {
    auto window = kit::Application::shared().keyWindow();
    if (!kit::UserDefaults::standard().boolForKey(kGuideEleKey) || !window) return nullptr;
    const kit::Device& device = kit::Device::current();
    const double appHeight = device.applicationFrame().height();
    auto guide = kit::Button::button(kit::ButtonType::Custom);
    guide->setFrame({0, 0, device.screenSize.width, appHeight + 20});
    // The taller picture is used when the application frame is over 480 points high.
    guide->setImage(kit::Image::named(appHeight > 480 ? "guide_ele-h.png" : "guide_ele.png"));
    guide->setAdjustsImageWhenHighlighted(false);
    guide->addTarget(owner, [tapped = std::move(tapped)](kit::Control&) { tapped(); }, kit::ControlEventTouchUpInside);
    guide->setAlpha(0);
    window->addSubview(guide);
    kit::View::animate(1.0, [guide] { guide->setAlpha(1); });
    return guide;
}

void hide(std::shared_ptr<kit::Button> guide) {
    auto& defaults = kit::UserDefaults::standard();
    // The setting is cleared even without a guide, so it is not shown again.
    defaults.setBool(false, kGuideEleKey);
    defaults.synchronize();
    if (!guide) return;
    // Both blocks hold the guide, so it stays alive until it has been removed.
    kit::View::animate(1.0, [guide] { guide->setAlpha(0); }, [guide](bool) { guide->removeFromSuperview(); });
}

}  // namespace eleStationGuide
