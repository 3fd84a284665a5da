#pragma once
// The arrival board's one-time guide: a picture over the whole window that fades in
// while the setting "kUDGuideEle" is on, and goes for good at the first tap.

#include <functional>
#include <memory>

#include "kit/ui/Button.h"

namespace eleStationGuide {

// The guide faded in over the key window, its tap calling tapped; nullptr when the
// guide was seen already or there is no window.
std::shared_ptr<kit::Button> show(const std::weak_ptr<kit::Object>& owner, std::function<void()> tapped);
// Remembers that the guide was seen and fades the guide (if any) out.
void hide(std::shared_ptr<kit::Button> guide);

}  // namespace eleStationGuide
