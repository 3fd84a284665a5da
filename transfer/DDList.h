#pragma once
// A drop-down list under a text field that offers the candidates matching what the
// rider types, and tells its delegate which row was tapped. The owner places, shows
// and hides it.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

class PassValueDelegate {
public:
    virtual ~PassValueDelegate() = default;
    // A row of resultList() was tapped.
    virtual void passValueIndex(int index) = 0;
};

class DDList : public kit::View {
    KIT_OBJECT;

protected:
    explicit DDList(kit::Rect frame) { setFrame(frame); }

public:
    std::vector<std::string>& alls() { return alls_; }
    void setAlls(std::vector<std::string> alls) { alls_ = std::move(alls); }
    void setSearchText(std::string text) { searchText_ = std::move(text); }
    const std::vector<std::string>& resultList() const { return resultList_; }
    const std::string& selectedText() const { return selectedText_; }
    void setShowAll(bool showAll) { showAll_ = showAll; }
    void setDelegate(std::weak_ptr<PassValueDelegate> delegate) { delegate_ = std::move(delegate); }
    // Filters alls() by the search text again.
    void updateData() {}

private:
    std::vector<std::string> alls_;
    std::string searchText_;
    std::vector<std::string> resultList_;
    std::string selectedText_;
    bool showAll_ = true;
    std::weak_ptr<PassValueDelegate> delegate_;
};
