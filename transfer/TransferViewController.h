#pragma once
// The transfer tab: the rider names a start and an end place (typed with suggestions
// from the city's place history, spoken, the current position or a point picked on the
// map) and asks the map kit's route search for journeys. The form guards the search
// with a 20-second warning, sends ambiguous names to a list of candidates and, on
// success, opens the plan list.

#include <memory>
#include <string>

#include "kit/location/Location.h"
#include "kit/map/TransitEndpoint.h"
#include "kit/map/TransitSearch.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "transfer/DDList.h"
#include "transfer/EndpointPickerDelegate.h"
#include "util/ViewControllerHelpers.h"

namespace kit {
class Control;
class ProgressHUD;
class Timer;
}  // namespace kit

class TransferViewController : public kit::ViewController,
                               public kit::TextFieldDelegate,
                               public PassValueDelegate,
                               public kit::TransitSearchDelegate,
                               public EndpointPickerDelegate,
                               public BackOverride {
    KIT_OBJECT;

public:
    // Endpoint names with a position of their own: the device's position and a point
    // picked on the map. Editing a field keeps the position only under these names.
    static constexpr const char* kMyLocation = "我的位置";
    static constexpr const char* kPointOnMap = "地图上的点";
    static constexpr double kSearchTimeout = 20.0;

protected:
    TransferViewController();

public:
    ~TransferViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // The endpoints of the next search and their fields.
    const std::shared_ptr<kit::TransitEndpoint>& startNode() const { return startNode_; }
    const std::shared_ptr<kit::TransitEndpoint>& endNode() const { return endNode_; }
    const std::shared_ptr<kit::TextField>& startTextField() const { return startTextField_; }
    const std::shared_ptr<kit::TextField>& endTextField() const { return endTextField_; }
    // Set by a picked candidate: search again once the form is back on screen.
    bool isSearch() const { return isSearch_; }
    void setIsSearch(bool search) { isSearch_ = search; }

    const std::shared_ptr<DDList>& ddList() const { return ddList_; }
    const std::shared_ptr<kit::TransitSearch>& baiduSearch() const { return baiduSearch_; }
    const std::shared_ptr<kit::ProgressHUD>& HUD() const { return HUD_; }
    const std::shared_ptr<kit::Timer>& timer() const { return timer_; }
    // The first position fix, in the map service's coordinates.
    kit::Coordinate2D baiduCoordinate() const { return baiduCoordinate_; }

    // Actions of the layout file.
    void showVoice(kit::Control& sender);   // tag 2: the start field, else the end field
    void goEditMap(kit::Control& sender);   // tag 0: the start, 1: the end
    void replaceAddress();
    void searchText();
    void hideKeyWindow();

    // The leaving form drops its timer first.
    void back() override;

    // A suggestion of the list was chosen.
    void passValueIndex(int index) override;

    // The candidate list's pick settles its endpoint and searches again on return; the
    // picker's point settles its endpoint as "地图上的点" and searches nothing.
    void didPickCandidate(bool start, const kit::PlaceCandidate& candidate) override;
    void didPickPoint(bool start, kit::Coordinate2D position) override;

    void textFieldDidBeginEditing(kit::TextField& textField) override;
    bool shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldClear(kit::TextField& textField) override;
    bool textFieldShouldReturn(kit::TextField& textField) override;
    void textFieldDidEndEditing(kit::TextField& textField) override;

    void didGetTransitResult(kit::TransitSearch& search, const std::shared_ptr<kit::TransitResult>& result,
                             int errorCode) override;

private:
    void startLocating();
    void loadHistory();
    void showSuggestions(const std::string& text);
    void setDDListHidden(bool hidden);
    void HUDTimeOut(kit::Timer& timer);
    void hideHUD();
    // Lets go of a search under way: its answer, its overlay and its timer.
    void dropSearch();
    void pushHidingBars(const std::shared_ptr<kit::ViewController>& screen);
    // The endpoint, its name and position, and its field's text.
    void settleEndpoint(bool start, const std::string& name, kit::Coordinate2D position);

    std::shared_ptr<kit::TransitEndpoint> startNode_, endNode_;
    std::shared_ptr<kit::TextField> startTextField_, endTextField_;
    std::weak_ptr<kit::TextField> selectTextField_;
    std::shared_ptr<DDList> ddList_;
    std::shared_ptr<kit::TransitSearch> baiduSearch_;
    std::shared_ptr<kit::ProgressHUD> HUD_;
    std::shared_ptr<kit::Timer> timer_;
    bool isSearch_ = false;
    bool searching_ = false;  // a started search has not answered yet
    int btnTag_ = 0;
    kit::Coordinate2D baiduCoordinate_;
};
