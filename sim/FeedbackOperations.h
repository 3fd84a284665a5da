#pragma once
// Installs the feedback service's check for new replies to a rider's feedback.

#include "sim/Routes.h"

namespace sim {

void installFeedbackOperations(Routes& routes);

}  // namespace sim
