/*
 * Shows one plan's steps as a list and can push the same plan onto the map. sortRoutes orders the
 * plan's separate walks and rides into a travel chain, stored in `routes_` before the table is
 * built, since the rows, their texts and goMap all read it. stepText builds each row's sentence
 * and reports where the stop name lies, which the cell colours. The table header shows the first
 * line's name and the way from the first boarding stop to the last alighting stop.
 */
#include "transfer/PlanViewController.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/Device.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "transfer/LineCell.h"
#include "transfer/PlanMapViewController.h"
#include "util/StringHelpers.h"
#include "util/ViewHelpers.h"

namespace {

constexpr double kPlanStepRowHeight = 40;
const kit::Color kGreen = kit::Color::rgb255(144, 176, 50);

// A line's title without the terminals in brackets: "1路(甲-乙)" gives "1路".
std::string lineName(const std::string& title) { return title.substr(0, title.find('(')); }

}  // namespace

// Follows the plan from its start point: each pass takes a walk that starts and ends at the
// current point, else a ride boarding there, else a walk starting there, and moves to where that
// step ends. Example: from S with walk S→A, ride A→B, walk B→B, ride B→C, walk C→E, the order is
// walk, ride, walk, ride, walk.
PlanSteps PlanViewController::sortRoutes(const kit::TransitPlan& plan) {
    std::vector<std::shared_ptr<kit::TransitRide>> rides = plan.rides();
    std::vector<std::shared_ptr<kit::TransitWalk>> walks = plan.walks();
    PlanSteps sorted;
    kit::Coordinate2D at = plan.startPoint();
    // Moves to the walk's end, appends it and removes it, so no walk is taken twice.
    auto takeWalk = [&](auto walk) {
        at = (*walk)->endPoint();
        sorted.push_back(PlanStep::of(*walk));
        walks.erase(walk);
    };
    while (!rides.empty() || !walks.empty()) {
        // A change at one stop walks nowhere: it comes before the ride boarded there,
        // or it would never be reached again.
        auto stay = std::find_if(walks.begin(), walks.end(),
                                 [&](const auto& w) { return w->startPoint() == at && w->endPoint() == at; });
        if (stay != walks.end()) {
            takeWalk(stay);
            continue;
        }
        auto ride = std::find_if(rides.begin(), rides.end(), [&](const auto& r) { return r->boarding().position == at; });
        if (ride != rides.end()) {
            at = (*ride)->alighting().position;
            sorted.push_back(PlanStep::of(*ride));
            rides.erase(ride);
            continue;
        }
        auto walk = std::find_if(walks.begin(), walks.end(), [&](const auto& w) { return w->startPoint() == at; });
        // When nothing starts at the current point the chain ends; steps not reached are left out
        // of the result.
        if (walk == walks.end()) break;
        takeWalk(walk);
    }
    return sorted;
}

// Returns the row sentence and, through `place`, the range of the stop name inside it. A position
// past the steps gives an empty string and leaves `place` unchanged.
std::string PlanViewController::stepText(size_t position, kit::TextRange* place) const {
    if (position >= routes_.size()) return {};
    const PlanStep& step = routes_[position];
    std::string before, name, after;
    if (step.isRide()) {
        before = "乘" + lineName(step.ride->title()) + "至";
        name = step.ride->alighting().name;
        after = kit::text::format(",共%d站.", step.ride->stopCount());
    } else {
        before = kit::text::format("步行%d米,到", step.walk->distance());
        // A walk names the destination when it is the last step and the next ride's boarding stop
        // when one follows; otherwise the name stays empty.
        if (position + 1 == routes_.size())
            name = destination_;
        else if (routes_[position + 1].isRide())
            name = routes_[position + 1].ride->boarding().name;
    }
    // Lengths are counted in UTF-16 units, the units the text range is measured in.
    if (place) *place = {kit::text::utf16Length(before), kit::text::utf16Length(name)};
    return before + name + after;
}

void PlanViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setTitle("换乘方案");
    navigationItem()->setRightBarButtonItem(kit::make<kit::BarButtonItem>(
        "地图", kit::BarButtonItemStyle::Plain, [weak = weakSelf<PlanViewController>()](kit::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->goMap();
        }));
    // The steps must exist before the table asks for rows.
    if (plan_) routes_ = sortRoutes(*plan_);

    const kit::Device& device = kit::Device::current();
    tableView_ = tableViewWithFrame({0, 0, device.screenSize.width, device.applicationFrame().height() - 44},
                                    kit::TableViewStyle::Plain, nullptr, self<PlanViewController>(),
                                    self<PlanViewController>());
    tableView_->setBackgroundColor(kit::Color::white(240 / 255.0));
    tableView_->setTableHeaderView(makeHeader());
    view()->addSubview(tableView_);
}

std::shared_ptr<kit::View> PlanViewController::makeHeader() const {
    auto header = kit::make<kit::View>(kit::Rect{0, 0, 320, 60});
    header->setBackgroundColor(kit::Color::white(230 / 255.0));
    auto line = labelWithFrame({10, 10, 50, 40}, {}, kGreen, kit::TextAlignment::Center, kit::Font::boldSystemFont(15));
    line->setNumberOfLines(2);
    header->addSubview(line);
    header->addSubview(imageViewWithFrame({65, 10, 1, 45}, kit::Image::named("plan_seq.png")));
    auto content = labelWithFrame({71, 10, 239, 20}, {}, kit::Color::black(), kit::TextAlignment::Left,
                                  kit::Font::boldSystemFont(15));
    header->addSubview(content);
    auto type = imageViewWithFrame({71, 12, 18, 18}, kit::Image::named("plan_direct.png"));
    type->setHidden(true);
    header->addSubview(type);
    auto detail = labelWithFrame({71, 30, 239, 20}, {}, kit::Color::black(), kit::TextAlignment::Left,
                                 kit::Font::systemFont(12));
    header->addSubview(detail);
    // With no plan or no rides, the header keeps its empty labels and the type icon stays hidden.
    if (!plan_ || plan_->rides().empty()) return header;

    const auto& rides = plan_->rides();
    line->setText(lineName(rides.front()->title()));
    std::string way = rides.front()->boarding().name + "->" + rides.back()->alighting().name;
    content->setText(way);
    // The text's measured width sets the label width, so the icon sits 5 points after the text
    // ends.
    double width = widthWithFont(way, content->font(), content->frame().height());
    content->setFrame({71, 10, width, 20});
    type->setFrame({71 + width + 5, 12, 18, 18});
    // One ride shows the direct icon; two or more show the change icon.
    type->setImage(kit::Image::named(rides.size() < 2 ? "plan_direct.png" : "plan_change.png"));
    type->setHidden(false);
    detail->setText("06:00--22:00");
    return header;
}

void PlanViewController::goMap() {
    auto map = kit::make<PlanMapViewController>();
    map->setPlan(plan_);
    map->setRoutes(routes_);
    if (auto navigation = navigationController()) navigation->pushViewController(map, true);
}

int PlanViewController::numberOfRowsInSection(kit::TableView&, int) { return int(routes_.size()); }

double PlanViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return kPlanStepRowHeight;
}

std::shared_ptr<kit::TableViewCell> PlanViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                              const kit::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<LineCell>(tableView.dequeueReusableCellWithIdentifier("LineCell"));
    if (!cell) {
        cell = kit::make<LineCell>(kit::TableViewCellStyle::Default, "LineCell");
        cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    }
    size_t row = size_t(indexPath.row);
    // `row` is within `routes_`, since the row count is `routes_.size()`.
    cell->setCellData(routes_[row]);
    kit::TextRange place;
    std::string text = stepText(row, &place);
    cell->contentLabel()->setText(text);
    // A name equal to the destination is coloured green, any other stop name red; only the name's
    // range is coloured.
    bool atDestination = kit::text::substringUtf16(text, place.location, place.length) == destination_;
    cell->contentLabel()->setTextColor(atDestination ? kGreen : kit::Color::red(), place);
    return cell;
}
