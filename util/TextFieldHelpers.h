#pragma once
// Shortcuts for styling text fields.

#include <memory>

#include "kit/ui/TextField.h"

// The view a rounded-rectangle field draws its background in: its first subview.
std::shared_ptr<kit::View> roundedRectBackgroundView(const kit::TextField& field);
// A white field with a layer border instead of its own, its text kept paddingWidth
// from the left edge by a clear left view that always shows.
void configureWithBorderColor(kit::TextField& field, const kit::Color& borderColor, double borderWidth,
                              double cornerRadius, double paddingWidth);
