#pragma once
// Installs the application store's lookup of the product's latest release.

#include "sim/Routes.h"

namespace sim {

void installStoreOperations(Routes& routes);

}  // namespace sim
