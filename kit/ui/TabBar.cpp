/*
 * Holds tab items and builds one button per item for touches and the driver, but paints the items
 * itself in place of those buttons. An item's setters call changed, which rebuilds the owning bar
 * through a weak back-pointer that setItems sets. rebuild replaces every button and wires each one
 * to selectItemByTouch with its index. The selection is a weak pointer to an item;
 * refreshSelection mirrors it onto the buttons' selected state, and paintContent reads it again.
 */
#include "kit/ui/TabBar.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"

namespace kit {

namespace {

const Color itemGray = Color::rgb255(146, 146, 146);
const Color badgeRed = Color::rgb255(255, 59, 48);

// A red pill 18 high and at least as wide as it is high, so one short character gives a circle.
// Longer text widens it to the text width plus 10.
void paintBadge(GraphicsContext& g, const std::string& value, Point topLeft) {
    Font font = Font::systemFont(13);
    double height = 18;
    double width = std::max(height, font.measure(value).width + 10);
    Rect pill(topLeft.x, topLeft.y, width, height);
    drawing::fill(g, Path::roundedRect(pill, height / 2), badgeRed);
    drawing::drawLine(g, value, pill, font, Color::white(), TextAlignment::Center, LineBreakMode::Clip);
}

}  // namespace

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
    // An item on no bar, or whose bar is gone, changes without rebuilding anything.
    if (auto bar = bar_.lock()) bar->rebuild();
}

// TabBar

TabBar::TabBar(Rect frame) : View(frame) { setBackgroundColor(Color::rgb255(247, 247, 247)); }

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool) {
    // Only old items still linked to this bar are detached, so an item already moved to another
    // bar keeps that link.
    for (auto& item : items_)
        if (item->bar_.lock().get() == this) item->bar_.reset();
    items_ = std::move(items);
    for (auto& item : items_) item->bar_ = weakSelf<TabBar>();
    // The selection survives only if it is one of the new items; an unset or expired selection is
    // reset as well.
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
    // Out-of-range and disabled items are ignored, so the delegate hears only of selectable items.
    if (index >= items_.size() || !items_[index]->isEnabled()) return;
    auto item = items_[index];
    setSelectedItem(item);
    if (auto delegate = this->delegate()) delegate->didSelectItem(*this, *item);
}

void TabBar::rebuild() {
    // Every change rebuilds all buttons from scratch, which keeps each captured index matched to
    // items_.
    for (auto& view : itemViews_) view->removeFromSuperview();
    itemViews_.clear();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto& item = *items_[i];
        auto button = make<Button>(ButtonType::Custom);
        button->setTitle(item.title());
        button->setImage(item.image());
        if (item.selectedImage()) button->setImage(item.selectedImage(), ControlStateSelected);
        button->setEnabled(item.isEnabled());
        // The touch-up action captures the index i by value, so each button always selects its own
        // slot.
        button->addTarget(weakSelf<TabBar>(), [this, i](Control&) { selectItemByTouch(i); },
                          ControlEventTouchUpInside);
        addSubview(button);
        itemViews_.push_back(button);
    }
    refreshSelection();
    layoutSubviews();
}

void TabBar::refreshSelection() {
    // Compares by pointer: only the selected item's button is marked, and with no selection none
    // is.
    auto selected = selectedItem();
    for (size_t i = 0; i < itemViews_.size(); ++i)
        std::static_pointer_cast<Button>(itemViews_[i])->setSelected(items_[i] == selected);
}

void TabBar::layoutSubviews() {
    if (itemViews_.empty()) return;
    // Equal slots across the bar: a 320-wide bar with 4 items gives each button 80 points, the
    // third at x 160.
    double width = bounds().width() / itemViews_.size();
    for (size_t i = 0; i < itemViews_.size(); ++i) itemViews_[i]->setFrame({i * width, 0, width, bounds().height()});
}

void TabBar::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // The buttons' frames come from the bounds, so they are laid out again on every frame change.
    layoutSubviews();
}

bool TabBar::paintBackground(GraphicsContext& g, const Rect& b) const {
    // The bar tint, when set, wins over the background colour; the image and the top hairline are
    // drawn over it.
    g.setFillColor(barTintColor_.value_or(backgroundColor()));
    g.fillRect(b);
    drawing::drawImage(g, backgroundImage_, b);
    g.setFillColor(drawing::hairlineColor);
    g.fillRect({b.x(), b.y(), b.width(), drawing::hairline(g)});
    return true;
}

void TabBar::paintContent(GraphicsContext& g, const Rect& b) const {
    using namespace drawing;
    if (items_.empty()) return;
    double width = b.width() / double(items_.size());
    auto selected = selectedItem();
    Font font = Font::systemFont(10);
    for (size_t i = 0; i < items_.size(); ++i) {
        const TabBarItem& item = *items_[i];
        bool isSelected = items_[i] == selected;
        Rect slot(b.x() + double(i) * width, b.y(), width, b.height());
        // The selected image is used only while selected and only when set; otherwise the plain
        // image is shown.
        ImagePtr image = isSelected && item.selectedImage() ? item.selectedImage() : item.image();
        Rect picture(slot.x(), slot.y() + 4, slot.width(), 30);
        if (image) drawImage(g, image, imageRect(ContentMode::Center, image->size(), picture));
        Color ink = isSelected ? selectedImageTintColor_.value_or(systemTint) : itemGray;
        // A disabled item keeps its colour at half its alpha.
        if (!item.isEnabled()) ink = ink.withAlpha(ink.a * 0.5);
        drawLine(g, item.title(), {slot.x(), slot.maxY() - 14, slot.width(), 12}, font, ink, TextAlignment::Center,
                 LineBreakMode::TruncateTail);
        // The badge's left edge starts 6 right of the slot's centre: in an 80-wide slot at x 0 it
        // starts at x 46, 2 below the top.
        if (!item.badgeValue().empty()) paintBadge(g, item.badgeValue(), {slot.midX() + 6, slot.y() + 2});
    }
}

}  // namespace kit
