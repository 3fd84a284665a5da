#pragma once
// The direct lines from one station to another, lines with real-time service first,
// each with its next arrival; a line opens on the arrival board at the station where
// the rider boards, or, without real-time service, as its list of stations.

#include <functional>
#include <memory>
#include <string>

#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class StationPlanViewController : public kit::ViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    // The subviews every cell carries.
    static constexpr int kClockTag = 9191;
    static constexpr int kWaitLabelTag = 9292;

    // What a row shows for one line entry of the reply.
    struct Row {
        std::string title;
        std::string subtitle;
        std::string wait;
        bool realTime = false;  // the wait in blue beside the clock, else grey without it
    };
    static Row rowForLine(const kit::Value& line);
    // Lines with real-time service first, then by wait, then by name, comparing the
    // values as the reply delivers them.
    static void sortLines(kit::Array& lines);
    // The position sent to open a line: the boarding station's when the entry has
    // one, else the device's last fix in map coordinates, else (0, 0).
    static kit::Coordinate2D boardingPosition(const kit::Value& line);
    // Fills the line direction from a getlineinfo reply and gives the station to wait
    // at; a reply that is not a dictionary leaves the line as it is and gives none.
    static std::shared_ptr<Station> applyLineInfo(SubBus& sub, const kit::Value& reply);

protected:
    StationPlanViewController();

public:
    ~StationPlanViewController() override;

    const std::string& startNode() const { return startNode_; }
    void setStartNode(std::string name) { startNode_ = std::move(name); }
    const std::string& endNode() const { return endNode_; }
    void setEndNode(std::string name) { endNode_ = std::move(name); }
    // The lines as the reply gave them, sorted once the view has loaded.
    const kit::Array& datas() const { return datas_; }
    void setDatas(kit::Array datas) { datas_ = std::move(datas); }

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::ProgressHUD>& HUD() const { return HUD_; }

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Asks for the lines again; the list stays as it is unless some come back.
    void refresh();
    // Sorts and shows datas().
    void sortDatas();
    // Opens the line of that row.
    void openLine(size_t row);

    // A shake refreshes.
    bool canBecomeFirstResponder() const override { return true; }
    void motionBegan(kit::MotionType motion) override;

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    void pushBoard(const std::shared_ptr<SubBus>& sub, const kit::Value& reply);

    std::string startNode_, endNode_;
    kit::Array datas_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::ProgressHUD> HUD_;
};
