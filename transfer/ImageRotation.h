#pragma once
// An image turned about its centre, for markers that point a way.

#include "kit/ui/Image.h"

// A new image of the same size and scale showing the image turned clockwise on screen
// by the degrees; what falls outside that size is cut off.
kit::ImagePtr imageRotatedByDegrees(const kit::Image& image, double degrees);
