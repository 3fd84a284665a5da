/*
 * Shows one menu at a time over a view. show first takes any current menu away, then builds a
 * PopupMenu the size of the view's bounds, places its panel and arrow, adds it as a subview and
 * records it in a static weak pointer. didInit makes one Button per item, and the button's
 * TouchUpInside calls choose with its index; choose dismisses the menu, then runs the item's
 * action. place sizes the items and panel and picks the side and the arrow tip. paintContent clips
 * a gradient to outline() and draws separators.
 */
#include "kit/ui/PopupMenu.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Button.h"
#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"

namespace kit {

namespace {

constexpr double imageTitleGap = 8;
constexpr double minimumPanelWidth = 100;
const Color panelTop = Color::rgb255(68, 77, 85);
const Color panelBottom = Color::rgb255(10, 10, 10);
const Color separatorColor = Color::white(1, 0.2);

// The same font both measures the titles in place and sets them on the buttons, so the panel width
// fits the drawn titles.
Font itemFont() { return Font::boldSystemFont(16); }

// The one menu up; the view it covers owns it.
std::weak_ptr<PopupMenu>& currentMenu() {
    // Weak, so the record alone never keeps a removed menu alive.
    static std::weak_ptr<PopupMenu> menu;
    return menu;
}

// The panel's rounded outline with the arrow on its top or bottom edge, as one shape.
Path outline(const Rect& panel, Point tip, bool arrowOnTop) {
    // Traces the outline clockwise from just right of the top-left corner. The arrow is three line
    // segments placed on the top edge or the bottom edge.
    double x0 = panel.minX(), y0 = panel.minY(), x1 = panel.maxX(), y1 = panel.maxY();
    double r = PopupMenu::cornerRadius, a = PopupMenu::arrowSize;
    Path p;
    p.moveTo({x0 + r, y0});
    if (arrowOnTop) {
        p.lineTo({tip.x - a, y0});
        p.lineTo(tip);
        p.lineTo({tip.x + a, y0});
    }
    // Rounds the top-right corner.
    p.arcToPoint({x1, y0}, {x1, y1}, r);
    if (arrowOnTop) {
        p.arcToPoint({x1, y1}, {x0, y1}, r);
    } else {
        p.arcToPoint({x1, y1}, {tip.x + a, y1}, r);
        p.lineTo({tip.x + a, y1});
        p.lineTo(tip);
        p.lineTo({tip.x - a, y1});
    }
    p.arcToPoint({x0, y1}, {x0, y0}, r);
    // Rounds the top-left corner back to the starting point, closing the outline.
    p.arcToPoint({x0, y0}, {x1, y0}, r);
    p.close();
    return p;
}

}  // namespace

std::shared_ptr<PopupMenu> PopupMenu::show(const std::shared_ptr<View>& view, const Rect& rect,
                                           std::vector<PopupMenuItem> items) {
    // Runs before the checks, so a call with no view or no items still takes the old menu away.
    dismissCurrent();
    if (!view || items.empty()) return nullptr;
    auto menu = make<PopupMenu>(std::move(items));
    Rect bounds = view->bounds();
    // Covers the whole view, so a tap anywhere in it reaches this menu's touchesEnded.
    menu->setFrame(bounds);
    menu->place(rect, bounds);
    view->addSubview(menu);
    currentMenu() = menu;
    return menu;
}

std::shared_ptr<PopupMenu> PopupMenu::current() { return currentMenu().lock(); }

void PopupMenu::dismissCurrent() {
    if (auto menu = current()) menu->dismiss();
}

PopupMenu::PopupMenu(std::vector<PopupMenuItem> items) : items_(std::move(items)) {}

void PopupMenu::didInit() {
    View::didInit();
    // Weak, so the buttons' targets and closures do not keep the menu alive.
    std::weak_ptr<PopupMenu> weak = self<PopupMenu>();
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = make<Button>(ButtonType::Custom);
        button->setTitle(items_[i].title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(itemFont());
        if (items_[i].image) {
            button->setImage(items_[i].image);
            button->setTitleEdgeInsets({0, imageTitleGap, 0, 0});
        }
        button->setContentHorizontalAlignment(ContentHorizontalAlignment::Left);
        button->setContentEdgeInsets({0, itemPadding, 0, itemPadding});
        button->addTarget(
            weak,
            [weak, i](Control&) {
                // Each closure captures its item's index and does nothing once the menu is gone.
                if (auto menu = weak.lock()) menu->choose(i);
            },
            ControlEventTouchUpInside);
        addSubview(button);
        buttons_.push_back(button);
    }
}

void PopupMenu::place(const Rect& rect, const Rect& bounds) {
    // contentHeight starts at the font's line height, so items without images still get the text's
    // height.
    double imageWidth = 0, contentHeight = itemFont().lineHeight(), titleWidth = 0;
    for (const auto& item : items_) {
        titleWidth = std::max(titleWidth, itemFont().measure(item.title).width);
        if (item.image) {
            imageWidth = std::max(imageWidth, item.image->size().width);
            contentHeight = std::max(contentHeight, item.image->size().height);
        }
    }
    // Rounded up: a line height of 19.1 gives ceil(39.1) = 40.
    itemHeight_ = std::ceil(contentHeight + 2 * itemPadding);
    double content = imageWidth + (imageWidth > 0 ? imageTitleGap : 0) + titleWidth;
    // Example: a 24-wide image and a 60-wide title give content 24 + 8 + 60 = 92 and width
    // max(100, 112) = 112. The next line caps it at the view width minus both margins.
    double width = std::max(minimumPanelWidth, std::ceil(2 * itemPadding + content));
    width = std::min(width, bounds.width() - 2 * screenMargin);
    double height = itemHeight_ * double(items_.size());

    // Below the rectangle when the panel fits there or there is no more room above.
    double roomBelow = bounds.maxY() - rect.maxY() - arrowSize - screenMargin;
    double roomAbove = rect.minY() - bounds.minY() - arrowSize - screenMargin;
    // Up means the panel lies below the rectangle. With 150 of room below, 300 above and a height
    // of 200, the panel does not fit below and there is more room above, so it goes above. With a
    // height of 120 it goes below.
    direction_ = height <= roomBelow || roomBelow >= roomAbove ? ArrowDirection::Up : ArrowDirection::Down;
    bool below = direction_ == ArrowDirection::Up;

    // Keeps the panel 5 from each side. Because width is capped at the bounds width minus both
    // margins, the clamp's low bound never exceeds its high bound.
    double x = std::clamp(rect.midX() - width / 2, bounds.minX() + screenMargin, bounds.maxX() - screenMargin - width);
    // The arrowSize gap between the rectangle and the panel is where the arrow is drawn.
    double y = below ? rect.maxY() + arrowSize : rect.minY() - arrowSize - height;
    panel_ = Rect(x, y, width, height);
    // The arrow stays on the straight part of the edge even for a rectangle at the side.
    double tipX = std::clamp(rect.midX(), x + cornerRadius + arrowSize, x + width - cornerRadius - arrowSize);
    // The tip touches the rectangle's near edge.
    arrowTip_ = {tipX, below ? rect.maxY() : rect.minY()};

    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setFrame({x, y + itemHeight_ * double(i), width, itemHeight_});
    setNeedsDisplay();
}

void PopupMenu::dismiss() {
    // Clears the record only if it points to this menu, so dismissing an older menu leaves a newer
    // one recorded.
    if (currentMenu().lock().get() == this) currentMenu().reset();
    removeFromSuperview();
}

void PopupMenu::choose(size_t index) {
    // Keeps the menu alive while dismiss removes it from its superview.
    auto keep = self<PopupMenu>();
    // Copied, so the action receives the item after the menu has been dismissed.
    PopupMenuItem item = items_[index];
    dismiss();
    // An item whose target was never set counts as expired, so its action never runs.
    if (!item.target.expired() && item.action) item.action(item);
}

void PopupMenu::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    Point p = touches.front().locationIn(this);
    // The arrow's hit box spans from the tip to the panel's edge, on whichever side the arrow is.
    double arrowTop = direction_ == ArrowDirection::Up ? arrowTip_.y : arrowTip_.y - arrowSize;
    Rect arrow(arrowTip_.x - arrowSize, arrowTop, 2 * arrowSize, arrowSize);
    // A touch inside the panel or the arrow that is not on an item button leaves the menu up.
    if (!panel_.contains(p) && !arrow.contains(p)) dismiss();
}

void PopupMenu::paintContent(GraphicsContext& g, const Rect&) const {
    // The panel is empty until place has run.
    if (panel_.isEmpty()) return;
    bool arrowOnTop = direction_ == ArrowDirection::Up;
    g.saveState();
    g.addPath(outline(panel_, arrowTip_, arrowOnTop));
    g.clip();
    // The gradient runs from the arrow tip to the far edge, so the arrow shares the panel's
    // shading.
    double top = arrowOnTop ? arrowTip_.y : panel_.minY();
    double bottom = arrowOnTop ? panel_.maxY() : arrowTip_.y;
    g.drawLinearGradient({{0, panelTop}, {1, panelBottom}}, {0, top}, {0, bottom});
    g.restoreState();
    // Starts at 1, so lines fall only between items, inset by itemPadding on both sides.
    for (size_t i = 1; i < items_.size(); ++i) {
        double y = panel_.minY() + itemHeight_ * double(i);
        drawing::stroke(g, drawing::polyline({{panel_.minX() + itemPadding, y}, {panel_.maxX() - itemPadding, y}}),
                        drawing::hairline(g), separatorColor);
    }
}

}  // namespace kit
