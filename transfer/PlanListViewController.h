#pragma once
// The journeys the route search found: plans riding between the same stops folded into
// one entry with alternative lines, one collapsible section per plan, and a bar of four
// preferences that searches again.

#include <memory>
#include <vector>

#include "kit/map/TransitEndpoint.h"
#include "kit/map/TransitPlan.h"
#include "kit/ui/ViewController.h"

class PlanListViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    PlanListViewController() = default;

public:
    // Set by the transfer form before the push; the endpoints are shared with the form.
    void setPlans(std::vector<std::shared_ptr<kit::TransitPlan>> plans) { plans_ = std::move(plans); }
    void setStartNode(std::shared_ptr<kit::TransitEndpoint> node) { startNode_ = std::move(node); }
    void setEndNode(std::shared_ptr<kit::TransitEndpoint> node) { endNode_ = std::move(node); }

private:
    std::vector<std::shared_ptr<kit::TransitPlan>> plans_;
    std::shared_ptr<kit::TransitEndpoint> startNode_, endNode_;
};
