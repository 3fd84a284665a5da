/*
 * Runs a search over a screen. The controller joins its bar in didInit, hears the bar's editing,
 * and lays a dimming view and a results table over the contents controller's view, below the bar.
 * setActive is the one switch: beginning editing turns it on, and the cancel button or a tap on
 * the dimming turns it off. While it is active, each text change reloads the results table unless
 * the delegate declines, and showResultsForText decides which of the two covers shows. The results
 * table's reload hook keeps its no-results label in step with its row count.
 */
#include "kit/ui/SearchDisplayController.h"

#include <algorithm>

#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

namespace kit {

namespace {

constexpr double dimmingFadeDuration = 0.25;

// The results table: a table that shows its no-results label while it has no rows,
// whoever reloaded it (the search display at each change of text, or the screen when
// an answer comes in).
class SearchResultsTableView : public TableView {
    KIT_OBJECT;

protected:
    using TableView::TableView;

public:
    void didInit() override {
        TableView::didInit();
        noResults_ = make<Label>();
        noResults_->setText(SearchDisplayController::noResultsText);
        noResults_->setFont(Font::boldSystemFont(20));
        noResults_->setTextColor(Color::white(0.6));
        noResults_->setTextAlignment(TextAlignment::Center);
        noResults_->setHidden(true);
        addSubview(noResults_);
    }

    void layoutSubviews() override {
        TableView::layoutSubviews();
        // Where the third row would be, as on the phone, clear of the keyboard.
        Rect b = bounds();
        // With rows 44 high, the label spans from 88 to 132 below the top of the bounds.
        noResults_->setFrame({b.x(), b.y() + 2 * rowHeight(), b.width(), rowHeight()});
    }

    // While it shows its label, the empty table draws no row lines, as on the phone.
    void paintOverlay(GraphicsContext& context, const Rect& bounds) const override {
        if (noResults_->isHidden()) TableView::paintOverlay(context, bounds);
    }

protected:
    // Counts the rows over all sections after every reload. Sections of 0 and 3 rows give 3, which
    // hides the label; when all sections are empty the label shows and paintOverlay draws no row
    // lines.
    void didReloadRows() override {
        int rows = 0;
        for (int section = 0; section < numberOfSections(); ++section) rows += numberOfRowsInSection(section);
        noResults_->setHidden(rows > 0);
        setNeedsDisplay();
    }

private:
    std::shared_ptr<Label> noResults_;
};

}  // namespace

SearchDisplayController::SearchDisplayController(std::shared_ptr<SearchBar> searchBar,
                                                 std::weak_ptr<ViewController> contentsController)
    : searchBar_(std::move(searchBar)), contents_(std::move(contentsController)) {}

void SearchDisplayController::didInit() {
    Object::didInit();
    resultsTable_ = make<SearchResultsTableView>();
    resultsTable_->setBackgroundColor(Color::white());
    resultsTable_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);

    dimmingView_ = make<View>();
    dimmingView_->setBackgroundColor(Color(0, 0, 0, dimmingAlpha));
    dimmingView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    // The tap handler and the bar hold the controller only weakly, so neither keeps it alive; the
    // handler does nothing once it is gone.
    std::weak_ptr<SearchDisplayController> weak = self<SearchDisplayController>();
    dimmingView_->addGestureRecognizer(make<TapGestureRecognizer>(weak, [weak](GestureRecognizer&) {
        if (auto controller = weak.lock()) controller->setActive(false, true);
    }));

    // An aliasing shared_ptr: it shares ownership with self() but points at the private
    // SearchBarDelegate base, which only this class can convert to. The bar stores it weakly.
    if (searchBar_)
        searchBar_->setDisplayController(
            std::shared_ptr<SearchBarDelegate>(self(), static_cast<SearchBarDelegate*>(this)));
}

void SearchDisplayController::setSearchResultsDataSource(std::weak_ptr<TableViewDataSource> dataSource) {
    resultsTable_->setDataSource(std::move(dataSource));
}

void SearchDisplayController::setSearchResultsDelegate(std::weak_ptr<TableViewDelegate> delegate) {
    resultsTable_->setDelegate(std::move(delegate));
}

void SearchDisplayController::setActive(bool active, bool animated) {
    if (active == active_) return;
    auto keep = self<SearchDisplayController>();  // the delegate may let go of it
    auto d = delegate();
    if (active) {
        if (d) d->searchDisplayControllerWillBeginSearch(*this);
        // Set before the bar and the cover are touched, so a setActive(true) that arrives
        // meanwhile returns at the first check.
        active_ = true;
        if (searchBar_) searchBar_->setShowsCancelButton(true, animated);
        coverContents(animated);
        // A bar that already holds text gets fresh results at once. With no text the table stays
        // hidden behind the dimming, so it is not reloaded.
        if (searchBar_ && !searchBar_->text().empty()) resultsTable_->reloadData();
        showResultsForText();
        if (d) d->searchDisplayControllerDidBeginSearch(*this);
    } else {
        if (d) d->searchDisplayControllerWillEndSearch(*this);
        // Cleared before the text is emptied, so any text-change notice that setText leads to
        // stops at the active_ check in searchBarTextDidChange.
        active_ = false;
        if (searchBar_) {
            searchBar_->setText("");
            searchBar_->resignFirstResponder();
            searchBar_->setShowsCancelButton(false, animated);
        }
        // Undoes coverContents; both views are kept and added again on the next activation.
        dimmingView_->removeFromSuperview();
        resultsTable_->removeFromSuperview();
        if (d) d->searchDisplayControllerDidEndSearch(*this);
    }
}

void SearchDisplayController::coverContents(bool animated) {
    auto contents = contents_.lock();
    // Without a live contents controller nothing is covered, yet the search still counts as
    // active.
    if (!contents) return;
    auto container = contents->view();
    Rect b = container->bounds();
    // Everything below the bar; a bar outside the contents leaves all of it covered.
    double top = b.y();
    if (searchBar_ && searchBar_->isDescendantOf(container.get()))
        top = std::max(top, searchBar_->convertRectTo(searchBar_->bounds(), container.get()).maxY());
    // The height clamps at zero when the bar's bottom lies past the container's bottom.
    Rect below(b.x(), top, b.width(), std::max(0.0, b.maxY() - top));
    dimmingView_->setFrame(below);
    resultsTable_->setFrame(below);
    // Added in this order so the results table sits above the dimming.
    container->addSubview(dimmingView_);
    container->addSubview(resultsTable_);
    if (animated) {
        // Starts fully clear so the animation fades the dimming in over dimmingFadeDuration.
        dimmingView_->setAlpha(0);
        View::animate(dimmingFadeDuration, [this] { dimmingView_->setAlpha(1); });
    } else {
        dimmingView_->setAlpha(1);
    }
}

void SearchDisplayController::showResultsForText() {
    // Exactly one cover shows: with text "ab" the table shows and the dimming hides; with empty
    // text or no bar it is the other way round.
    bool hasText = searchBar_ && !searchBar_->text().empty();
    resultsTable_->setHidden(!hasText);
    dimmingView_->setHidden(hasText);
}

// Starting to edit activates with animation; setActive ignores this when the search is already
// active.
void SearchDisplayController::searchBarTextDidBeginEditing(SearchBar&) { setActive(true, true); }

void SearchDisplayController::searchBarTextDidChange(SearchBar&, const std::string& searchText) {
    // Text changes while inactive are ignored.
    if (!active_) return;
    auto keep = self<SearchDisplayController>();
    auto d = delegate();
    // With no delegate the table always reloads. A delegate that returns false leaves the reload
    // to the screen, but which cover shows is still updated.
    if (!d || d->shouldReloadTableForSearchString(*this, searchText)) resultsTable_->reloadData();
    showResultsForText();
}

void SearchDisplayController::searchBarCancelButtonClicked(SearchBar&) { setActive(false, true); }

}  // namespace kit
