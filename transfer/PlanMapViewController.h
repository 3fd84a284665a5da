#pragma once
// One journey on the map: markers at its start and end, at each boarding stop and at
// each alighting stop a walk of some length follows, and a line per step, walks and
// rides in their own colours; the map frames all of it.

#include <memory>

#include "kit/map/MapView.h"
#include "kit/map/MapViewDelegate.h"
#include "kit/map/TransitPlan.h"
#include "kit/ui/ViewController.h"
#include "transfer/PlanStep.h"

class PlanMapViewController : public kit::ViewController, public kit::MapViewDelegate {
    KIT_OBJECT;

public:
    // The titles that tell the two kinds of line apart.
    static constexpr const char* kWalkLine = "walk";
    static constexpr const char* kRideLine = "ride";

protected:
    PlanMapViewController() = default;

public:
    ~PlanMapViewController() override;

    // Set before the push: the plan and its steps in travel order.
    const std::shared_ptr<kit::TransitPlan>& plan() const { return plan_; }
    void setPlan(std::shared_ptr<kit::TransitPlan> plan) { plan_ = std::move(plan); }
    const PlanSteps& routes() const { return routes_; }
    void setRoutes(PlanSteps routes) { routes_ = std::move(routes); }
    const std::shared_ptr<kit::MapView>& mapView() const { return mapView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    std::shared_ptr<kit::AnnotationView> viewForAnnotation(kit::MapView& mapView,
                                                           const std::shared_ptr<kit::Annotation>& annotation) override;
    std::shared_ptr<kit::OverlayView> viewForOverlay(kit::MapView& mapView,
                                                     const std::shared_ptr<kit::Overlay>& overlay) override;

private:
    std::shared_ptr<kit::TransitPlan> plan_;
    PlanSteps routes_;
    std::shared_ptr<kit::MapView> mapView_;
};
