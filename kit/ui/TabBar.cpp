#include "kit/ui/TabBar.h"

#include <algorithm>

#include "kit/ui/Button.h"

namespace kit {

// TabBarItem

void TabBarItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void TabBarItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    changed();
}

void TabBarItem::setSelectedImage(ImagePtr image) {
    selectedImage_ = std::move(image);
    changed();
}

void TabBarItem::setBadgeValue(std::string value) {
    badgeValue_ = std::move(value);
    changed();
}

void TabBarItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void TabBarItem::changed() {
    if (auto bar = bar_.lock()) bar->rebuild();
}

// TabBar

TabBar::TabBar(Rect frame) : View(frame) { setBackgroundColor(Color::rgb255(247, 247, 247)); }

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    for (auto& item : items_)
        if (item->bar_.lock().get() == this) item->bar_.reset();
    items_ = std::move(items);
    for (auto& item : items_) item->bar_ = weakSelf<TabBar>();
    if (std::find(items_.begin(), items_.end(), selectedItem()) == items_.end()) selectedItem_.reset();
    rebuild();
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
    selectedItem_ = item;
    refreshSelection();
}

std::shared_ptr<View> TabBar::itemView(size_t index) const {
    return index < itemViews_.size() ? itemViews_[index] : nullptr;
}

// As on the phone, the bar marks the touched item first; a delegate that refuses the
// change sets the selection back.
void TabBar::selectItemByTouch(size_t index) {
    if (index >= items_.size() || !items_[index]->isEnabled()) return;
    auto item = items_[index];
    setSelectedItem(item);
    if (auto delegate = this->delegate()) delegate->didSelectItem(*this, *item);
}

void TabBar::rebuild() {
    for (auto& view : itemViews_) view->removeFromSuperview();
    itemViews_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = *items_[i];
        auto button = make<Button>(ButtonType::Custom);
        button->setTitle(item.title());
        button->setImage(item.image());
        if (item.selectedImage()) button->setImage(item.selectedImage(), ControlStateSelected);
        button->setEnabled(item.isEnabled());
        button->addTarget(weakSelf<TabBar>(), [this, i](Control&) { selectItemByTouch(i); },
                          ControlEventTouchUpInside);
        addSubview(button);
        itemViews_.push_back(button);
    }
    refreshSelection();
    layoutSubviews();
}

void TabBar::refreshSelection() {
    auto selected = selectedItem();
    for (size_t i = 0; i < itemViews_.size(); ++i)
        std::static_pointer_cast<Button>(itemViews_[i])->setSelected(items_[i] == selected);
}

void TabBar::layoutSubviews() {
    if (itemViews_.empty()) return;
    double width = bounds().width() / itemViews_.size();
    for (size_t i = 0; i < itemViews_.size(); ++i) itemViews_[i]->setFrame({i * width, 0, width, bounds().height()});
}

void TabBar::setFrame(const Rect& frame) {
    View::setFrame(frame);
    layoutSubviews();
}

}  // namespace kit
