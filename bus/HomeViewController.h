#pragma once
// The lines tab: the way into the real-time part of the application. The rider types
// part of a line name and picks a direction from the matching lines of the city, or
// picks one of the lines used most in this city; the line is fetched through the file
// cache and opens on the arrival board, as its stations, or as a list to choose from.
// The screen also holds the city in use: found from the position on a first run,
// chosen by the rider from the cities with real-time service; the car-service entry
// in the default city; and a picture guide shown once over the whole window.

#include <memory>
#include <string>
#include <vector>

#include "core/SubBus.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Value.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SearchDisplayController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class HomeViewController : public kit::ViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public kit::SearchBarDelegate,
                           public kit::SearchDisplayDelegate {
    KIT_OBJECT;

public:
    // How a line is asked of the file cache: by the direction's id (search results) or
    // by the line's name (history rows, which keep only the name).
    static constexpr const char* typeId = "type_id";
    static constexpr const char* typeName = "type_name";
    // The history shows at most this many lines, the most used first.
    static constexpr size_t historyRows = 10;

protected:
    HomeViewController() = default;

public:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // A board was opened: the line (the notification's text) is counted in the history.
    void updateData(const kit::Notification& notification);
    // The history rows from the current city's history.
    void loadData();
    // Opens the line: type is typeId or typeName.
    void search(const std::shared_ptr<SubBus>& sub, const std::string& type);
    // The list of every line of the city with real-time service.
    void showAll();
    // The history row button: forgets that row's line.
    void deleteHis(kit::Control& sender);
    void initSearch();
    // open_lines and close_lines: the lines whose name holds the text, in the order of lines.
    void filteredLineNameForSearchText(const std::string& searchText, const std::string& scope);

    // The city picker over the cities with real-time service, turned to the current city.
    void changeCity();
    // The picker's choice: the row of cities().
    void selectCity(int row);
    // After the city changed: its folder, its lines, the label, the car-service entry,
    // its history, and the rest of the application told.
    void updateCity();
    // The car service's home, presented over the tabs.
    void onVyx();
    // The picture guide over the window, while it is still to be shown.
    void addStartView();
    // The guide's last page: never shown again, and faded away.
    void hideStartView();
    // An overlay that brings the local line store up to date behind the launch picture.
    // Nothing shows it.
    void addUpdateView();
    void updateHomeView();
    void hideUpdateView();

    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::vector<std::shared_ptr<SubBus>>& datas() const { return datas_; }
    const std::vector<std::shared_ptr<SubBus>>& lines() const { return lines_; }
    const std::vector<std::shared_ptr<SubBus>>& open_lines() const { return open_lines_; }
    const std::vector<std::shared_ptr<SubBus>>& close_lines() const { return close_lines_; }
    const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::SearchDisplayController>& searchDisplay() const { return searchDisplay_; }
    const std::shared_ptr<kit::View>& headerView() const { return headerView_; }
    const std::shared_ptr<kit::View>& footerView() const { return footerView_; }
    const std::shared_ptr<kit::View>& titleView() const { return titleView_; }
    const std::shared_ptr<kit::Label>& cityLabel() const { return cityLabel_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }
    const kit::Value& cities() const { return cities_; }
    const std::shared_ptr<kit::View>& startView() const { return startView_; }
    const std::shared_ptr<kit::View>& updateView() const { return updateView_; }

    // The main table (history) and the search display's results table.
    int numberOfSections(kit::TableView& tableView) override;
    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView& tableView, int section) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    bool searchBarShouldBeginEditing(kit::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(kit::SearchBar& searchBar) override;

    void searchDisplayControllerWillBeginSearch(kit::SearchDisplayController& controller) override;
    void searchDisplayControllerWillEndSearch(kit::SearchDisplayController& controller) override;
    bool shouldReloadTableForSearchString(kit::SearchDisplayController& controller,
                                          const std::string& searchString) override;

private:
    bool isResultsTable(const kit::TableView& tableView) const;
    std::shared_ptr<kit::TableViewCell> historyCell(kit::TableView& tableView, const kit::IndexPath& indexPath);
    std::shared_ptr<kit::TableViewCell> resultCell(kit::TableView& tableView, const kit::IndexPath& indexPath);
    const std::shared_ptr<SubBus>* resultAt(const kit::IndexPath& indexPath) const;
    void showOverlay();
    // On the main queue, as the file cache's completions hand it over.
    void hideOverlay();
    void push(std::shared_ptr<kit::ViewController> screen);
    // Systems before 7 only: the system tab bar and the content above it.
    void makeTabBarHidden(bool hidden);
    // The lines of the city in use, from the file cache; an answer that a later
    // request (after a change of city) has overtaken is dropped.
    void loadLines();
    // The right bar button: the car-service entry, in the default city only.
    void configureCarServiceEntry();
    // A first run: the city from the position, behind an overlay.
    void lookUpCity();
    void hideLookupOverlay();
    // To the window once the application has one (the first tab loads before it is shown).
    void attachToWindow(std::shared_ptr<kit::View> overlay);
    // Both overlays: as large as the window less the status bar, plus the bar's height.
    kit::Rect overlayFrame() const;

    std::shared_ptr<kit::TableView> tableView_;
    std::vector<std::shared_ptr<SubBus>> datas_;
    std::vector<std::shared_ptr<SubBus>> lines_;
    std::vector<std::shared_ptr<SubBus>> open_lines_;
    std::vector<std::shared_ptr<SubBus>> close_lines_;
    std::shared_ptr<kit::SearchBar> searchBar_;
    std::shared_ptr<kit::SearchDisplayController> searchDisplay_;
    std::shared_ptr<kit::View> headerView_;
    std::shared_ptr<kit::View> footerView_;
    std::shared_ptr<kit::View> titleView_;
    std::shared_ptr<kit::Label> cityLabel_;
    std::shared_ptr<kit::ProgressHUD> hud_;
    kit::Value cities_ = kit::Value::array();
    std::shared_ptr<kit::View> startView_;
    // Gives the guide's pages their pictures as they come into view.
    std::shared_ptr<kit::ScrollViewDelegate> guidePictures_;
    std::shared_ptr<kit::View> updateView_;
    std::weak_ptr<kit::ProgressHUD> lookupHUD_;
    unsigned linesRequest_ = 0;
};
