#pragma once
// The application's bar colour on navigation bars.

#include "kit/ui/NavigationBar.h"

// A solid background in the colour for both bar metrics; systems before 5.0 cannot set
// a bar's background image and get the colour as the tint instead.
void setBackgroundImageWithColor(kit::NavigationBar& bar, const kit::Color& color);
