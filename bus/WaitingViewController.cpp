/*
 * Shows two reminder rows, time and distance, whose on/off states and picked lead indexes live in
 * the shared settings store under the k…Key names. viewDidLoad creates both switches before the
 * table asks for cells, because each cell puts one of them up as its accessory. A switch tap goes
 * through doSwitch, which keeps at most one reminder on. A row tap opens a picker, and the chosen
 * index is stored and the table reloaded so that the row's detail text shows it.
 */
#include "bus/WaitingViewController.h"

#include "kit/foundation/UserDefaults.h"
#include "kit/ui/ActionSheetStringPicker.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "util/ViewControllerHelpers.h"

namespace {

kit::UserDefaults& defaults() { return kit::UserDefaults::standard(); }

// The choice a stored index names; nothing for an index no choice has (a settings
// file changed by hand), rather than reading past the list.
std::string choiceAt(const std::vector<std::string>& choices, int64_t index) {
    // With five choices, a stored 5 or -1 gives an empty text.
    return index >= 0 && index < int64_t(choices.size()) ? choices[size_t(index)] : "";
}

}  // namespace

const std::vector<std::string>& WaitingViewController::timeChoices() {
    static const std::vector<std::string> choices{"提前1分钟", "提前2分钟", "提前3分钟", "提前5分钟", "提前10分钟"};
    return choices;
}

const std::vector<std::string>& WaitingViewController::distanceChoices() {
    static const std::vector<std::string> choices{"提前1个站", "提前2个站", "提前3个站", "提前4个站", "提前5个站"};
    return choices;
}

void WaitingViewController::viewDidLoad() {
    kit::TableViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    navigationItem()->setTitle("候车提醒");
    auto table = tableView();
    table->setBackgroundColor(kit::Color::rgb255(234, 247, 252));
    table->setBackgroundView(nullptr);
    // The zero separator inset is only set on systems 7.0 and later.
    if (kit::Device::current().systemVersionNumber() >= 7.0) table->setSeparatorInset({});
    timeSwitch_ = makeSwitch(kTimeSwitchKey);
    distanceSwitch_ = makeSwitch(kDistanceSwitchKey);
}

std::shared_ptr<kit::Switch> WaitingViewController::makeSwitch(const char* key) {
    auto control = kit::make<kit::Switch>(kit::Rect{0, 0, 50, 30});
    std::weak_ptr<WaitingViewController> weak = weakSelf<WaitingViewController>();
    // The switch keeps this action, so it holds the controller weakly. A tap after the controller
    // is gone does nothing.
    control->addTarget(weak, [weak](kit::Control& sender) {
        if (auto self = weak.lock()) self->doSwitch(sender);
    }, kit::ControlEventTouchUpInside);
    control->setOn(defaults().boolForKey(key));
    // The console finds each switch by its setting's name.
    control->setName(key);
    return control;
}

void WaitingViewController::doSwitch(kit::Control& sender) {
    auto toggle = [&](kit::Switch& own, const char* ownKey, kit::Switch& other, const char* otherKey) {
        // The other reminder's stored setting decides, not its switch. For example, if distance is
        // stored on and time is switched on, the distance switch is turned off with animation and
        // stored as false, and time is then stored as true.
        if (own.isOn() && defaults().boolForKey(otherKey)) {
            other.setOn(false, true);
            defaults().setBool(false, otherKey);
        }
        defaults().setBool(own.isOn(), ownKey);
    };
    // The sender is matched by identity. A control that is neither switch stores nothing, but the
    // store is still synchronized.
    if (&sender == timeSwitch_.get()) toggle(*timeSwitch_, kTimeSwitchKey, *distanceSwitch_, kDistanceSwitchKey);
    else if (&sender == distanceSwitch_.get()) toggle(*distanceSwitch_, kDistanceSwitchKey, *timeSwitch_, kTimeSwitchKey);
    defaults().synchronize();
}

void WaitingViewController::selectTime(int index) {
    // The index is stored unchecked, and choiceAt guards the display. Reloading redraws the detail
    // text with the new lead.
    defaults().setInteger(index, kTimesIndexKey);
    defaults().synchronize();
    tableView()->reloadData();
}

void WaitingViewController::selectDistance(int index) {
    defaults().setInteger(index, kDistancesIndexKey);
    defaults().synchronize();
    tableView()->reloadData();
}

std::shared_ptr<kit::TableViewCell> WaitingViewController::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                 const kit::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) cell = kit::make<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "Cell");
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::Gray);
    const double size = kit::Font::smallSystemFontSize() + 2;
    cell->textLabel()->setFont(kit::Font::boldSystemFont(size));
    cell->detailTextLabel()->setFont(kit::Font::systemFont(size));
    cell->detailTextLabel()->setTextColor(kit::Color::black());
    // Row 0 is the time reminder, and any other row is the distance one.
    if (indexPath.row == 0) {
        cell->textLabel()->setText("定时提醒");
        cell->detailTextLabel()->setText(choiceAt(timeChoices(), defaults().integerForKey(kTimesIndexKey)));
        // The single switch object is attached again each time a cell is built for this row, so
        // its state follows the store rather than the cell.
        cell->setAccessoryView(timeSwitch_);
    } else {
        cell->textLabel()->setText("距离提醒");
        cell->detailTextLabel()->setText(choiceAt(distanceChoices(), defaults().integerForKey(kDistancesIndexKey)));
        cell->setAccessoryView(distanceSwitch_);
    }
    return cell;
}

void WaitingViewController::didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    // The picker opens at the stored index of the tapped row's list.
    const bool time = indexPath.row == 0;
    std::weak_ptr<WaitingViewController> weak = weakSelf<WaitingViewController>();
    kit::ActionSheetStringPicker::showPicker(
        "", time ? timeChoices() : distanceChoices(),
        int(defaults().integerForKey(time ? kTimesIndexKey : kDistancesIndexKey)), weak,
        [weak, time](int index) {
            // A choice that arrives after the controller has gone is dropped.
            auto self = weak.lock();
            if (!self) return;
            if (time) self->selectTime(index);
            else self->selectDistance(index);
        },
        nullptr, view().get());
}
