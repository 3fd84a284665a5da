#pragma once
// Installs the operator's notices, newest first, paged as the notice board reads them.

#include <memory>

#include "sim/CommunityOperations.h"
#include "sim/Routes.h"

namespace sim {

// As many notices as the community has (Community::noticeCount).
void installNoticeOperations(Routes& routes, const std::shared_ptr<Community>& community);

}  // namespace sim
