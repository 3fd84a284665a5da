#pragma once
// A pop-up menu with an arrow: a dark panel of items (image and title) whose arrow
// points at a rectangle of the view it is shown in, below the rectangle when there is
// room, else above it. It covers that view: a tap outside the panel takes it away, a
// tap on an item takes it away and then runs the item's action. One menu is up at a
// time; showing another takes the first away. The items are buttons titled with the
// item's title, so the driver taps them by it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class Button;

struct PopupMenuItem {
    std::string title;
    ImagePtr image;
    // The action runs only while the target lives (a screen that has left is not called).
    std::weak_ptr<Object> target;
    std::function<void(const PopupMenuItem& item)> action;
};

class PopupMenu : public View {
    KIT_OBJECT;

public:
    enum class ArrowDirection { Up, Down };  // up: the panel lies below the rectangle

    static constexpr double arrowSize = 12;
    static constexpr double cornerRadius = 8;
    static constexpr double screenMargin = 5;  // between the panel and the view's edges
    static constexpr double itemPadding = 10;  // around an item's image and title

    // Shows the items over view, the arrow pointing at rect (in view's coordinates).
    // Nothing for no view or no items.
    static std::shared_ptr<PopupMenu> show(const std::shared_ptr<View>& view, const Rect& rect,
                                           std::vector<PopupMenuItem> items);
    // The menu up now, or nullptr.
    static std::shared_ptr<PopupMenu> current();
    // Takes the menu up now away, without running an item.
    static void dismissCurrent();

protected:
    explicit PopupMenu(std::vector<PopupMenuItem> items);

public:
    void didInit() override;  // an item button per item

    const std::vector<PopupMenuItem>& items() const { return items_; }
    const std::vector<std::shared_ptr<Button>>& itemButtons() const { return buttons_; }
    ArrowDirection arrowDirection() const { return direction_; }
    // In the menu's coordinates, which are those of the view it is shown in.
    Point arrowTip() const { return arrowTip_; }
    const Rect& panelFrame() const { return panel_; }
    void dismiss();

    // The panel with its arrow, and the lines between the items.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;
    // A touch that ends outside the panel and its arrow takes the menu away; touches
    // on the menu never reach the screen below.
    bool reactsToTap() const override { return true; }
    void touchesBegan(const std::vector<Touch>& touches) override {}
    void touchesMoved(const std::vector<Touch>& touches) override {}
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override {}

private:
    // Places the panel and the arrow for the rectangle in these bounds, and the items in the panel.
    void place(const Rect& rect, const Rect& bounds);
    void choose(size_t index);

    std::vector<PopupMenuItem> items_;
    std::vector<std::shared_ptr<Button>> buttons_;
    ArrowDirection direction_ = ArrowDirection::Up;
    Point arrowTip_;
    Rect panel_;
    double itemHeight_ = 0;
};

}  // namespace kit
