#pragma once
// Progress that animates where the system can.

#include "kit/ui/ProgressView.h"

// Systems before 5.0 cannot animate progress and set it plainly.
void setTheProgress(kit::ProgressView& view, double progress, bool animated);
