#pragma once
// Line directions to choose from: those a line search returned as a list (often the
// two directions of one line), or every line of the city with real-time service, which
// an in-list search narrows. A picked direction is fetched with its stations and buses
// and opens on the arrival board, or as its stations when it has no real-time service.

#include <memory>
#include <string>
#include <vector>

#include "core/SubBus.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

class LineListViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::SearchBarDelegate {
    KIT_OBJECT;

protected:
    LineListViewController() = default;

public:
    ~LineListViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Set by the opener before the push; the in-list search replaces it.
    const std::vector<std::shared_ptr<SubBus>>& datas() const { return datas_; }
    void setDatas(std::vector<std::shared_ptr<SubBus>> datas) { datas_ = std::move(datas); }
    // The opener's whole list, kept only with the in-list search.
    const std::vector<std::shared_ptr<SubBus>>& alls() const { return alls_; }
    // Only in the list of all real-time lines.
    const std::shared_ptr<kit::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<kit::ProgressHUD>& progressHUD() const { return hud_; }

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

    void searchBarTextDidBeginEditing(kit::SearchBar& searchBar) override;
    void searchBarTextDidChange(kit::SearchBar& searchBar, const std::string& searchText) override;
    void searchBarSearchButtonClicked(kit::SearchBar& searchBar) override;
    void searchBarCancelButtonClicked(kit::SearchBar& searchBar) override;

private:
    // By how many directions came and the title: the information header, the in-list
    // search, or the bare list.
    void configureMode();
    // The entries of alls whose upper-cased name holds the upper-cased text; all of
    // them for no text.
    void filter(const std::string& searchText);
    void open(const std::shared_ptr<SubBus>& sub);

    std::vector<std::shared_ptr<SubBus>> datas_;
    std::vector<std::shared_ptr<SubBus>> alls_;
    std::shared_ptr<kit::SearchBar> searchBar_;
    std::shared_ptr<kit::TableView> tableView_;
    std::shared_ptr<kit::ProgressHUD> hud_;
};
