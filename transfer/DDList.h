#pragma once
// A drop-down list under a text field that offers the candidates matching what the
// rider types, and tells its delegate which row was tapped. The owner places, shows
// and hides it (a height of 0 hides it).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/TableView.h"
#include "kit/ui/View.h"

class PassValueDelegate {
public:
    virtual ~PassValueDelegate() = default;
    // A row of resultList() was tapped.
    virtual void passValueIndex(int index) = 0;
};

class DDList : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
    KIT_OBJECT;

public:
    static constexpr double rowHeight = 30;
    // Orders two matches: true when the first goes before the second.
    using Comparator = std::function<bool(const std::string&, const std::string&)>;

protected:
    explicit DDList(kit::Rect frame) : kit::View(frame) {}

public:
    void didInit() override;

    std::vector<std::string>& alls() { return alls_; }
    void setAlls(std::vector<std::string> alls) { alls_ = std::move(alls); }
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string text) { searchText_ = std::move(text); }
    const std::vector<std::string>& resultList() const { return resultList_; }
    const std::string& selectedText() const { return selectedText_; }
    bool showAll() const { return showAll_; }
    void setShowAll(bool showAll) { showAll_ = showAll; }
    std::shared_ptr<PassValueDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PassValueDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<kit::TableView>& tableView() const { return tableView_; }

    // The table always fills the list, so a list of height 0 shows nothing.
    void setFrame(const kit::Rect& frame) override;

    // The height the list takes when its owner shows it with that much room: none while
    // it has no row to offer, so that an empty list never covers what lies below it.
    double heightShowing(double room) const { return resultList_.empty() ? 0 : room; }

    // Filters alls() by the search text again.
    void updateData() { updateDataUsingComparator(nullptr); }
    // The same, then orders the matches with the comparator when there is a filter text.
    void updateDataUsingComparator(const Comparator& comparator);

    int numberOfRowsInSection(kit::TableView& tableView, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& indexPath) override;

private:
    std::vector<std::string> alls_;
    std::string searchText_;
    std::vector<std::string> resultList_;
    std::string selectedText_;
    bool showAll_ = true;
    std::weak_ptr<PassValueDelegate> delegate_;
    std::shared_ptr<kit::TableView> tableView_;
};
