#pragma once
// A label kept with a button, over its whole bounds, for text drawn above the button's
// own title and image.

#include <memory>

#include "kit/ui/Button.h"
#include "kit/ui/Label.h"

// Made on first use: white, centred, system font, on a clear background.
std::shared_ptr<kit::Label> maskLabel(kit::Button& button);
// Replaces the button's mask label (nullptr removes it).
void setMaskLabel(kit::Button& button, std::shared_ptr<kit::Label> label);
