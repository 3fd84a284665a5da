#pragma once
// Installs the operator's notices, newest first, paged as the notice board reads them.

#include "sim/Routes.h"

namespace sim {

void installNoticeOperations(Routes& routes);

}  // namespace sim
