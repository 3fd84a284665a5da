#pragma once
// One plan as a list of its steps in travel order, under a summary of its first line
// and its way, with a button that shows it on the map.

#include <memory>
#include <string>
#include <vector>

#include "kit/map/TransitPlan.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextRange.h"
#include "kit/ui/ViewController.h"
#include "transfer/PlanStep.h"

class PlanViewController : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
    KIT_OBJECT;

protected:
    PlanViewController() = default;

public:
    const std::shared_ptr<kit::TransitPlan>& plan() const { return plan_; }
    void setPlan(std::shared_ptr<kit::TransitPlan> plan) { plan_ = std::move(plan); }
    // The name of the journey's end: where the last walk goes, and highlighted.
    const std::string& destination() const { return destination_; }
    void setDestination(std::string destination) { destination_ = std::move(destination); }
    const PlanSteps& routes() const { return routes_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

    // The plan's steps in travel order from its start point: each next step is the
    // first ride boarded, else the first walk begun, where the last one ended (a walk
    // that stays at that place first). Stops at a place where no remaining step begins.
    static PlanSteps sortRoutes(const kit::TransitPlan& plan);
    // The row text of the step at that position, and the range (UTF-16) of its place name.
    std::string stepText(size_t position, kit::TextRange* place = nullptr) const;

    void viewDidLoad() override;
    void goMap();

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    std::shared_ptr<kit::View> makeHeader() const;

    std::shared_ptr<kit::TransitPlan> plan_;
    std::string destination_;
    PlanSteps routes_;
    std::shared_ptr<kit::TableView> tableView_;
};
