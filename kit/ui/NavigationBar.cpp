/*
 * Turns a stack of navigation items into a bar's buttons and title. NavigationBar keeps the items
 * with the top one last; rebuild discards the current subviews and makes a title view, a back
 * button for the item below and a button per bar button item, then layoutSubviews places them left
 * to right, right to left and centred. Items hold a weak pointer to their bar, and each setter
 * that changes what the bar shows calls changed, which rebuilds it. Button taps go through
 * BarButtonItem::sendAction or tapBackButton, and paintBackground fills from the bar's bottom up
 * to the top of its superview.
 */
#include "kit/ui/NavigationBar.h"

#include <algorithm>

#include "kit/ui/Button.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {

const double barTitleFontSize = 17;
// Gap between neighbouring buttons, and between the last left button and the title.
const double buttonSpacing = 8;
// Least width and height of a button the bar makes; a "+" title narrower than 30 is widened to 30.
const double minimumButtonSide = 30;

// The titles the phone shows for system items (in the rider's language); symbols for
// the ones that are icons there.
std::string systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done: return "完成";
        case BarButtonSystemItem::Cancel: return "取消";
        case BarButtonSystemItem::Edit: return "编辑";
        case BarButtonSystemItem::Save: return "存储";
        case BarButtonSystemItem::Undo: return "撤销";
        case BarButtonSystemItem::Redo: return "重做";
        case BarButtonSystemItem::Add: return "+";
        case BarButtonSystemItem::Search: return "搜索";
        case BarButtonSystemItem::Refresh: return "刷新";
        case BarButtonSystemItem::Stop: return "×";
        case BarButtonSystemItem::Trash: return "删除";
        case BarButtonSystemItem::Reply: return "回复";
        case BarButtonSystemItem::Compose: return "撰写";
        case BarButtonSystemItem::Action: return "分享";
        case BarButtonSystemItem::Camera: return "相机";
        case BarButtonSystemItem::Bookmarks: return "书签";
        case BarButtonSystemItem::Organize: return "整理";
        case BarButtonSystemItem::Play: return "▶";
        case BarButtonSystemItem::Pause: return "❚❚";
        case BarButtonSystemItem::Rewind: return "◀◀";
        case BarButtonSystemItem::FastForward: return "▶▶";
        case BarButtonSystemItem::FlexibleSpace:
        // Spaces get no title.
        case BarButtonSystemItem::FixedSpace: return "";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

}  // namespace

// BarButtonItem

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

BarButtonItem::BarButtonItem(ImagePtr image, BarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

// Only Done gets the Done style; every other system item is Bordered.
BarButtonItem::BarButtonItem(BarButtonSystemItem item, Action action)
    : title_(systemItemTitle(item)),
      style_(item == BarButtonSystemItem::Done ? BarButtonItemStyle::Done : BarButtonItemStyle::Bordered),
      systemItem_(item),
      action_(std::move(action)) {}

BarButtonItem::BarButtonItem(std::shared_ptr<View> customView) : customView_(std::move(customView)) {}

void BarButtonItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void BarButtonItem::setImage(ImagePtr image) {
    image_ = std::move(image);
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style) {
    style_ = style;
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view) {
    customView_ = std::move(view);
    changed();
}

void BarButtonItem::setWidth(double width) {
    width_ = width;
    changed();
}

void BarButtonItem::setTintColor(Color color) {
    tintColor_ = std::move(color);
    changed();
}

// Only the button changes: a screen often disables the item from its own action, and
// rebuilding the bar then would pull the button away under the touch.
void BarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A custom view is left as it is; otherwise the button the bar made for this item, if it is a
    // control, is enabled in place.
    if (customView_) return;
    if (auto control = std::dynamic_pointer_cast<Control>(view())) control->setEnabled(enabled);
}

void BarButtonItem::setTarget(std::weak_ptr<Object> target, Action action) {
    target_ = std::move(target);
    // With a target set, sendAction stays silent once the target is gone.
    hasTarget_ = true;
    action_ = std::move(action);
}

void BarButtonItem::setAction(Action action) {
    target_.reset();
    hasTarget_ = false;
    action_ = std::move(action);
}

void BarButtonItem::sendAction() {
    // Nothing happens while disabled, without an action, or when a target was set and has expired.
    if (!enabled_ || !action_ || (hasTarget_ && target_.expired())) return;
    auto action = action_;  // the action may replace itself
    action(*this);
}

void BarButtonItem::changed() {
    // An item on no bar changes nothing visible.
    if (auto bar = bar_.lock()) bar->rebuild();
}

// NavigationItem

void NavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::leftBarButtonItem() const { return left_.empty() ? nullptr : left_[0]; }

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    // A null item empties the list; the animated flag is passed on and not used.
    setLeftBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{},
                          animated);
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    left_ = std::move(items);
    changed();
}

std::shared_ptr<BarButtonItem> NavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_[0];
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated) {
    setRightBarButtonItems(item ? std::vector{std::move(item)} : std::vector<std::shared_ptr<BarButtonItem>>{},
                           animated);
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool) {
    right_ = std::move(items);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool) {
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setLeftItemsSupplementBackButton(bool b) {
    leftItemsSupplementBackButton_ = b;
    changed();
}

void NavigationItem::changed() {
    if (auto bar = bar_.lock()) bar->rebuild();
}

// NavigationBar

NavigationBar::NavigationBar(Rect frame) : View(frame), tintColor_(Color::rgb255(0, 122, 255)) {
    setBackgroundColor(Color::rgb255(247, 247, 247));
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool) {
    // Items that have since moved to another bar keep their link to it.
    for (auto& item : items_)
        if (item->bar_.lock().get() == this) item->bar_.reset();
    items_ = std::move(items);
    // Every item on the stack, not just the top one, links to this bar, so a change to a lower
    // item rebuilds too.
    for (auto& item : items_) item->bar_ = weakSelf<NavigationBar>();
    rebuild();
}

void NavigationBar::pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated) {
    if (!item) return;
    auto items = items_;
    items.push_back(std::move(item));
    setItems(std::move(items), animated);
}

std::shared_ptr<NavigationItem> NavigationBar::popNavigationItem(bool animated) {
    // The last item is never popped; fewer than two items give null.
    if (items_.size() < 2) return nullptr;
    auto items = items_;
    auto popped = items.back();
    items.pop_back();
    setItems(std::move(items), animated);
    return popped;
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const { return items_.empty() ? nullptr : items_.back(); }

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
}

std::shared_ptr<View> NavigationBar::leftItemView() const {
    // A back button counts as the left item ahead of the top item's own.
    if (backButton_) return backButton_;
    return leftViews_.empty() ? nullptr : leftViews_[0];
}

std::shared_ptr<View> NavigationBar::rightItemView() const { return rightViews_.empty() ? nullptr : rightViews_[0]; }

void NavigationBar::tapBackButton() {
    auto top = topItem();
    if (!backButton_ || !top) return;
    auto delegate = this->delegate();
    // Without a delegate the pop goes ahead; a delegate returning false keeps the item.
    if (!delegate || delegate->shouldPopItem(*this, *top)) popNavigationItem(true);
}

void NavigationBar::setTintColor(Color c) {
    tintColor_ = std::move(c);
    rebuild();
}

void NavigationBar::setBarTintColor(Color c) {
    setBackgroundColor(c);
    // Remembered so paintBackground uses this colour instead of the dark style's fill.
    barTintColor_ = std::move(c);
}

void NavigationBar::setBackgroundImage(ImagePtr image, BarMetrics metrics) {
    // A null image removes the one set for these metrics.
    if (image) backgroundImages_[metrics] = std::move(image);
    else backgroundImages_.erase(metrics);
    setNeedsDisplay();
}

ImagePtr NavigationBar::backgroundImage(BarMetrics metrics) const {
    auto found = backgroundImages_.find(metrics);
    return found == backgroundImages_.end() ? nullptr : found->second;
}

void NavigationBar::setTitleTextAttributes(TextAttributes attributes) {
    titleTextAttributes_ = std::move(attributes);
    rebuild();
}

// Opaque when not translucent or when a default background image is set.
bool NavigationBar::isOpaqueForLayout() const { return !translucent_ || backgroundImage(BarMetrics::Default); }

// From the top of the superview down to the bar's bottom: a frame at y 20, 44 high, gives y 0 and
// height 64.
Rect NavigationBar::backgroundFrame() const { return {frame().x(), 0, frame().width(), frame().maxY()}; }

std::shared_ptr<View> NavigationBar::makeItemView(BarButtonItem& item) {
    // A custom view is used as given, with no size, font or tint applied.
    std::shared_ptr<View> view = item.customView();
    if (!view) {
        auto button = make<Button>(ButtonType::System);
        if (item.image()) button->setImage(item.image());
        else button->setTitle(item.title());
        button->titleLabel()->setFont(Font(barTitleFontSize, item.style() == BarButtonItemStyle::Done));
        button->setTitleColor(item.tintColor().value_or(tintColor_));
        button->setEnabled(item.isEnabled());
        // The item, held weakly, is the target; the handler calls sendAction so its enabled and
        // target checks apply.
        button->addTarget(item.weakSelf<BarButtonItem>(), [&item](Control&) { item.sendAction(); },
                          ControlEventTouchUpInside);
        button->sizeToFit();
        Size size = button->frame().size;
        // A set width is used as is; otherwise at least 30, so a 50-wide title keeps 50 and a
        // 12-wide one gets 30.
        size.width = item.width() > 0 ? item.width() : std::max(size.width, minimumButtonSide);
        size.height = std::max(size.height, minimumButtonSide);
        button->setFrame({button->frame().origin, size});
        view = button;
    }
    // Linking the view and bar to the item lets setEnabled reach the button and the item's setters
    // rebuild this bar.
    item.view_ = view;
    item.bar_ = weakSelf<NavigationBar>();
    return view;
}

std::shared_ptr<View> NavigationBar::makeBackButton(const std::string& title) {
    auto button = make<Button>(ButtonType::System);
    button->setTitle(title);
    button->titleLabel()->setFont(Font(barTitleFontSize));
    button->setTitleColor(tintColor_);
    button->addTarget(weakSelf<NavigationBar>(), [this](Control&) { tapBackButton(); }, ControlEventTouchUpInside);
    button->sizeToFit();
    Size size = button->frame().size;
    button->setFrame({button->frame().origin,
                      {std::max(size.width, minimumButtonSide), std::max(size.height, minimumButtonSide)}});
    return button;
}

// The top item's views are made afresh on every change; custom views are the item's own.
void NavigationBar::rebuild() {
    // Every view of the previous top item is removed before new ones are made; only custom and
    // title views the items own outlive a rebuild.
    for (auto* views : {&leftViews_, &rightViews_}) {
        for (auto& view : *views) view->removeFromSuperview();
        views->clear();
    }
    for (auto* view : {&titleView_, &backButton_}) {
        if (*view) (*view)->removeFromSuperview();
        view->reset();
    }
    auto top = topItem();
    if (!top) return;

    if (top->titleView()) {
        titleView_ = top->titleView();
    } else {
        auto label = make<Label>();
        label->setText(top->title());
        // Without title attributes the title is bold 17-point black.
        label->setFont(titleTextAttributes_.font.value_or(Font(barTitleFontSize, true)));
        label->setTextColor(titleTextAttributes_.color.value_or(Color::black()));
        if (titleTextAttributes_.shadowColor) {
            label->setShadowColor(titleTextAttributes_.shadowColor);
            label->setShadowOffset(titleTextAttributes_.shadowOffset);
        }
        label->setTextAlignment(TextAlignment::Center);
        label->sizeToFit();
        titleView_ = label;
    }
    addSubview(titleView_);

    bool ownLeft = !top->leftBarButtonItems().empty();
    // A back button needs an item below, no hidesBackButton, and either no left items or left
    // items that supplement it.
    if (auto back = backItem(); back && !top->hidesBackButton() && (!ownLeft || top->leftItemsSupplementBackButton())) {
        // The title comes from the back item's backBarButtonItem when it has one, else from the
        // item's own title; an empty result falls back to defaultBackTitle.
        std::string title = back->backBarButtonItem() ? back->backBarButtonItem()->title() : back->title();
        backButton_ = makeBackButton(title.empty() ? defaultBackTitle : title);
        addSubview(backButton_);
    }
    for (auto& item : top->leftBarButtonItems()) leftViews_.push_back(makeItemView(*item));
    for (auto& item : top->rightBarButtonItems()) rightViews_.push_back(makeItemView(*item));
    for (auto* views : {&leftViews_, &rightViews_})
        for (auto& view : *views) addSubview(view);
    // Places the new views at once rather than waiting for a frame change.
    layoutSubviews();
}

void NavigationBar::layoutSubviews() {
    double height = bounds().height();
    auto centred = [height](View& view, double x) {
        view.setFrame({x, (height - view.frame().height()) / 2, view.frame().width(), view.frame().height()});
    };
    // Left views run rightwards from the margin, each followed by the spacing, so left ends where
    // the title may start.
    double left = buttonMargin;
    if (backButton_) {
        centred(*backButton_, left);
        left += backButton_->frame().width() + buttonSpacing;
    }
    for (auto& view : leftViews_) {
        centred(*view, left);
        left += view->frame().width() + buttonSpacing;
    }
    double right = bounds().width() - buttonMargin;
    // The first right item is the rightmost; each later one goes further in.
    for (auto& view : rightViews_) {
        right -= view->frame().width();
        centred(*view, right);
        right -= buttonSpacing;
    }
    if (!titleView_) return;
    // Centred on the bar, but kept clear of the buttons on either side.
    double width = std::min(titleView_->frame().width(), std::max(0.0, right - left));
    // Bar 320 wide, left 80, right 250 and a 200-wide title: width becomes 170 and the centred x
    // of 75 is clamped up to 80.
    double x = std::clamp((bounds().width() - width) / 2, left, std::max(left, right - width));
    // The width is set first, so centred below keeps it and only sets the x and vertical position.
    titleView_->setFrame({x, titleView_->frame().y(), width, titleView_->frame().height()});
    centred(*titleView_, x);
}

void NavigationBar::setFrame(const Rect& frame) {
    View::setFrame(frame);
    // Every frame change lays the views out again.
    layoutSubviews();
}

bool NavigationBar::paintBackground(GraphicsContext& g, const Rect& b) const {
    using namespace drawing;
    // The background reaches up under the status bar; it is given in the superview's space.
    Rect frame = presentationFrame();
    Rect back = backgroundFrame();
    // Shifted by the background frame's offset from the presentation frame, so with the
    // presentation frame at y 20 the fill starts 20 above the bounds.
    Rect area(b.x() + back.x() - frame.x(), b.y() + back.y() - frame.y(), back.width(), back.height());
    // Non-default styles fill near-black unless a bar tint colour was set.
    bool dark = barStyle_ != BarStyle::Default && !barTintColor_;
    g.setFillColor(dark ? Color::white(0.1) : backgroundColor());
    g.fillRect(area);
    drawImage(g, backgroundImage(BarMetrics::Default), area);
    if (shadowImage_) {
        // A shadow image hangs below the bar at its own height; without one a hairline is drawn
        // inside the bar's bottom edge.
        drawImage(g, shadowImage_, {b.x(), b.maxY(), b.width(), shadowImage_->size().height});
    } else {
        g.setFillColor(hairlineColor);
        g.fillRect({b.x(), b.maxY() - hairline(g), b.width(), hairline(g)});
    }
    return true;
}

}  // namespace kit
