#pragma once
// Sizing image views to a picture's aspect ratio.

#include "kit/ui/ImageView.h"

// The frame gets the width (or height) and the other side in the original's
// proportion; its origin stays. An original without area leaves the frame as it is.
void constrainedToWidth(kit::ImageView& view, double width, double originalWidth, double originalHeight);
void constrainedToHeight(kit::ImageView& view, double height, double originalWidth, double originalHeight);
