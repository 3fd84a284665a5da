#pragma once
// Search over a screen, as the phone's search display: made over a search bar for the
// screen that shows the bar (its contents controller). While active the bar shows its
// cancel button and the screen below the bar is dimmed; once there is search text the
// controller's own results table covers it, asking its own data source and delegate.
// While the results table has no rows it shows a label, a real subview that screens
// find and reword ("无结果" until they do). The bar's cancel button, or a tap on the
// dimmed screen, ends the search. Links to the bar and the table are strong; the
// contents controller, the delegate, the results' data source and delegate are weak.

#include <memory>
#include <string>

#include "kit/foundation/Object.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TableView.h"

namespace kit {

class SearchDisplayController;
class ViewController;

class SearchDisplayDelegate {
public:
    virtual ~SearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidBeginSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerWillEndSearch(SearchDisplayController& controller) {}
    virtual void searchDisplayControllerDidEndSearch(SearchDisplayController& controller) {}
    // The rider changed the search text while the search is active: true to reload the
    // results table now, false when the screen reloads it itself later.
    virtual bool shouldReloadTableForSearchString(SearchDisplayController& controller,
                                                  const std::string& searchString) {
        return true;
    }
};

class SearchDisplayController : public Object, private SearchBarDelegate {
    KIT_OBJECT;

public:
    // What the results table shows while it has no rows, until a screen rewords it.
    static constexpr const char* noResultsText = "无结果";
    // The dimmed screen below the bar.
    static constexpr double dimmingAlpha = 0.4;

protected:
    SearchDisplayController(std::shared_ptr<SearchBar> searchBar, std::weak_ptr<ViewController> contentsController);

public:
    void didInit() override;  // makes the results table and joins the bar

    const std::shared_ptr<SearchBar>& searchBar() const { return searchBar_; }
    std::shared_ptr<ViewController> searchContentsController() const { return contents_.lock(); }
    const std::shared_ptr<TableView>& searchResultsTableView() const { return resultsTable_; }

    std::shared_ptr<SearchDisplayDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchDisplayDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<TableViewDataSource> searchResultsDataSource() const { return resultsTable_->dataSource(); }
    void setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource);
    std::shared_ptr<TableViewDelegate> searchResultsDelegate() const { return resultsTable_->delegate(); }
    void setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate);

    bool isActive() const { return active_; }
    // Beginning: the delegate hears will-begin, the bar shows its cancel button, the
    // contents below the bar are dimmed (faded in when animated), the results show
    // when the bar already has text, then did-begin. Ending: will-end, the bar's text
    // is emptied and its keyboard and cancel button go, dimming and results are taken
    // away, then did-end. Setting the state it has changes nothing.
    void setActive(bool active, bool animated);

private:
    // The bar's editing, heard after the bar's own delegate.
    void searchBarTextDidBeginEditing(SearchBar& searchBar) override;
    void searchBarTextDidChange(SearchBar& searchBar, const std::string& searchText) override;
    void searchBarCancelButtonClicked(SearchBar& searchBar) override;

    // Puts dimming and results over the contents controller's view, below the bar.
    void coverContents(bool animated);
    // Results while there is search text, dimming while there is none.
    void showResultsForText();

    std::shared_ptr<SearchBar> searchBar_;
    std::weak_ptr<ViewController> contents_;
    std::weak_ptr<SearchDisplayDelegate> delegate_;
    std::shared_ptr<TableView> resultsTable_;
    std::shared_ptr<View> dimmingView_;
    bool active_ = false;
};

}  // namespace kit
