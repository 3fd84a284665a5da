/*
 * Sets a progress view's value and asks for animation only when the caller wants it and the system
 * is 5.0 or later.
 */
#include "util/ProgressViewHelpers.h"

#include "kit/ui/Device.h"

void setTheProgress(kit::ProgressView& view, double progress, bool animated) {
    view.setProgress(progress, animated && kit::Device::current().systemVersionNumber() >= 5.0);
}
