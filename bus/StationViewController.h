#pragma once
// The stations tab: the rider's frequently used stations of the current city or the
// stations near them, and a search bar with live name suggestions and voice input.
// Picking a station asks for the lines through it and shows them. The tab also keeps
// the per-city count of used stations, which the screens that show a station's lines
// announce with kStationUpdateDataNotification.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SearchDisplayController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class StationViewController : public kit::ViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public kit::SearchBarDelegate,
                              public kit::SearchDisplayDelegate {
    KIT_OBJECT;

public:
    // The two lists of the main table, which are also the tags of their segment buttons.
    static constexpr int frequentTag = 11;
    static constexpr int nearbyTag = 12;
    // Segment captions and the marker: the selected one's colour.
    static kit::Color selectedColor() { return kit::Color::rgb255(109, 179, 227); }
    // The frequent stations of the current city: {"name", "count"} entries.
    static std::string frequentStationsKey();

protected:
    StationViewController();

public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // The segment buttons: switches the main list to the button's tag.
    void selectedSegment(kit::Control& sender);
    // Fills the main list with the frequent (11) or the nearby (12) stations.
    void loadData(int tag);
    int currentTag() const { return currentTag_; }
    // Records the list shown and moves the segment marker under its caption.
    void setCurrentTag(int tag);
    // Counts one more use of the station the notification names.
    void updateData(const kit::Notification& notification);
    // A frequent row's delete button (its tag is the row).
    void deleteHis(kit::Control& sender);
    // Asks for name suggestions for the text as typed.
    void textChanged(const std::string& text);
    void changeNoResultsText(const std::string& text);
    // Asks for the lines through the station and shows them.
    void search(const std::string& name);
    void showVoice();
    void initSearch();
    // Systems before 7.0 have no room for the results over their own tab bar.
    void makeTabBarHidden(bool hidden);
    // Kept from older versions; nothing calls them.
    void changeCity();
    void tipNextVC(const std::string& name);
    void ddListUpdate() {}

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    // Station names of the main list (texts, or whatever the stored list held).
    const kit::Value& datas() const { return datas_; }
    // The suggestions of the results table.
    const kit::Value& stations() const { return stations_; }
    const std::shared_ptr<kit::View>& headerView() const { return headerView_; }
    const std::shared_ptr<kit::Label>& firstLabel() const { return firstLabel_; }
    const std::shared_ptr<kit::Label>& secondLabel() const { return secondLabel_; }
    const std::shared_ptr<kit::ImageView>& selectedImageView() const { return selectedImageView_; }
    const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    const std::shared_ptr<kit::Button>& voiceBtn() const { return voiceBtn_; }
    const std::shared_ptr<kit::Label>& noResultLabel() const { return noResultLabel_; }
    const std::shared_ptr<kit::ProgressHUD>& hud() const { return hud_; }

    // Tables.
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    // Search bar and search display.
    bool searchBarShouldChangeTextInRange(kit::SearchBar& searchBar, kit::TextRange range,
                                          const std::string& text) override;
    void searchBarTextDidChange(kit::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarCancelButtonClicked(kit::SearchBar& searchBar) override;
    void searchDisplayControllerWillBeginSearch(kit::SearchDisplayController& controller) override;
    void searchDisplayControllerDidEndSearch(kit::SearchDisplayController& controller) override;
    bool shouldReloadTableForSearchString(kit::SearchDisplayController& controller,
                                          const std::string& searchString) override;

private:
    bool isResultsTable(const kit::TableView& tableView) const;
    // Hidden while there is search text, so that it never covers what is typed.
    void updateVoiceButton();
    void showHUD(const std::string& text);
    void hideHUD();
    // The nearby stations around a position found.
    void requestNearby(const kit::Location& location);
    void setVoiceButtonX(double x);

    std::shared_ptr<kit::TableView> tableView_;
    kit::Value datas_ = kit::Value::array();
    kit::Value stations_ = kit::Value::array();
    int currentTag_ = 0;
    std::shared_ptr<kit::View> headerView_;
    std::shared_ptr<kit::Label> firstLabel_;
    std::shared_ptr<kit::Label> secondLabel_;
    std::shared_ptr<kit::ImageView> selectedImageView_;
    std::shared_ptr<kit::SearchBar> searchBar_;
    std::shared_ptr<kit::SearchDisplayController> searchDisplay_;
    std::shared_ptr<kit::Button> voiceBtn_;
    std::shared_ptr<kit::Label> noResultLabel_;
    bool lookedForNoResultLabel_ = false;
    std::shared_ptr<kit::ProgressHUD> hud_;
    // Suggestion requests overlap while the rider types: only the answer to the
    // latest text may fill the list, whichever order the answers come in.
    uint64_t latestSuggestionQuery_ = 0;
};
