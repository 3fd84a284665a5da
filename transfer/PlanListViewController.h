#pragma once
// The journeys the route search found: plans riding between the same stops folded into
// one entry with alternative lines, one collapsible section per plan, and a bar of four
// preferences that searches again.

#include <memory>
#include <vector>

#include "kit/map/TransitEndpoint.h"
#include "kit/map/TransitPlan.h"
#include "kit/map/TransitSearch.h"
#include "kit/map/TransitSearchDelegate.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"
#include "transfer/PlanFolding.h"

namespace kit {
class Button;
class ProgressHUD;
}  // namespace kit
class ASMaskdView;

class PlanListViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::TransitSearchDelegate {
    KIT_OBJECT;

protected:
    PlanListViewController() = default;

public:
    // Set by the transfer form before the push; the endpoints are shared with the form.
    void setPlans(std::vector<std::shared_ptr<kit::TransitPlan>> plans) { plans_ = std::move(plans); }
    void setStartNode(std::shared_ptr<kit::TransitEndpoint> node) { startNode_ = std::move(node); }
    void setEndNode(std::shared_ptr<kit::TransitEndpoint> node) { endNode_ = std::move(node); }

    const std::vector<std::shared_ptr<kit::TransitPlan>>& plans() const { return plans_; }
    const std::shared_ptr<kit::TransitEndpoint>& endNode() const { return endNode_; }
    // The listed plans, one per section, with their step chains.
    const std::vector<PlanFolding::Entry>& datas() const { return datas_; }
    bool isExpanded(int section) const;
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ASMaskdView>& typeView() const { return typeView_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Preference buttons (tags 0 to 3), section headers and map buttons (tag = section).
    void changeSortType(kit::Button& button);
    void clickHeader(kit::Button& button);
    void goMap(kit::Button& button);

    int numberOfSections(kit::TableView& tableView) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& tableView, int section) override;

    void didGetTransitResult(kit::TransitSearch& search, const std::shared_ptr<kit::TransitResult>& result,
                             int errorCode) override;

private:
    void buildData();
    std::shared_ptr<kit::TableViewCell> mapCell(kit::TableView& tableView, int section);
    void showHUD();
    void hideHUD();
    // A preference search that did not bring plans: the arrow goes back to the plans shown.
    void searchFailed();

    std::vector<std::shared_ptr<kit::TransitPlan>> plans_;
    std::shared_ptr<kit::TransitEndpoint> startNode_, endNode_;
    std::shared_ptr<kit::TransitSearch> baiduSearch_;
    std::vector<PlanFolding::Entry> datas_;
    std::vector<bool> statuses_;
    // Each header's title height, measured when first asked (NaN until then): the
    // table asks for every header's height and builds only the headers it shows.
    std::vector<double> titleHeights_;
    double titleHeight(int section);
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<ASMaskdView> typeView_;
    std::shared_ptr<kit::ProgressHUD> HUD_;
    // A preference search is under way and its answer is still wanted.
    bool searching_ = false;
    // Where the arrow stands for the preference whose plans are shown.
    double shownPreference_ = 0;
};
