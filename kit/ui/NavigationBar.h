#pragma once
// The bar at the top of a navigation controller: a stack of items, one per controller,
// showing the top item's title, left (or automatic back) and right buttons. The
// buttons are real subviews so the driver and the front ends can tap them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class NavigationBar;

enum class BarStyle { Default, Black, BlackTranslucent };
enum class BarMetrics { Default, LandscapePhone };
enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace, Compose, Reply, Action,
    Organize, Bookmarks, Search, Refresh, Stop, Camera, Trash, Play, Pause, Rewind, FastForward,
    Undo, Redo
};

// How a bar draws titles: unset fields keep the bar's defaults.
struct TextAttributes {
    std::optional<Font> font;
    std::optional<Color> color;
    std::optional<Color> shadowColor;
    Size shadowOffset;
};

// A button for a bar: a custom view, or a title or image with a style, or a system item.
class BarButtonItem : public Object {
    KIT_OBJECT;

public:
    using Action = std::function<void(BarButtonItem&)>;

protected:
    BarButtonItem() = default;
    explicit BarButtonItem(std::string title, BarButtonItemStyle style = BarButtonItemStyle::Plain,
                           Action action = nullptr);
    explicit BarButtonItem(ImagePtr image, BarButtonItemStyle style = BarButtonItemStyle::Plain,
                           Action action = nullptr);
    explicit BarButtonItem(BarButtonSystemItem item, Action action = nullptr);
    explicit BarButtonItem(std::shared_ptr<View> customView);

public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle style);
    std::optional<BarButtonSystemItem> systemItem() const { return systemItem_; }
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    double width() const { return width_; }
    void setWidth(double width);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(Color color);

    // As with controls, the target is held weakly and the action runs only while it
    // lives; an action without a target always runs.
    void setTarget(std::weak_ptr<Object> target, Action action);
    void setAction(Action action);
    bool hasAction() const { return action_ != nullptr; }
    // What a tap does: runs the action when the item is enabled.
    void sendAction();

    // The view a bar shows for this item (the custom view, or the button it made).
    std::shared_ptr<View> view() const { return view_.lock(); }

private:
    friend class NavigationBar;
    void changed();

    std::string title_;
    ImagePtr image_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    std::optional<BarButtonSystemItem> systemItem_;
    std::shared_ptr<View> customView_;
    bool enabled_ = true;
    int tag_ = 0;
    double width_ = 0;
    std::optional<Color> tintColor_;
    std::weak_ptr<Object> target_;
    bool hasTarget_ = false;
    Action action_;
    std::weak_ptr<View> view_;
    std::weak_ptr<NavigationBar> bar_;
};

// What a controller shows in the navigation bar while it is on top.
class NavigationItem : public Object {
    KIT_OBJECT;

protected:
    explicit NavigationItem(std::string title = "") : title_(std::move(title)) {}

public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<View>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); }

    std::shared_ptr<BarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    std::shared_ptr<BarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items, bool animated = false);
    // The item the next controller's back button takes its title from.
    const std::shared_ptr<BarButtonItem>& backBarButtonItem() const { return backItem_; }
    void setBackBarButtonItem(std::shared_ptr<BarButtonItem> item) { backItem_ = std::move(item); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    bool leftItemsSupplementBackButton() const { return leftItemsSupplementBackButton_; }
    void setLeftItemsSupplementBackButton(bool b);

    // The bar showing this item, if any.
    std::shared_ptr<NavigationBar> navigationBar() const { return bar_.lock(); }

private:
    friend class NavigationBar;
    void changed();

    std::string title_;
    std::shared_ptr<View> titleView_;
    std::string prompt_;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    std::shared_ptr<BarButtonItem> backItem_;
    bool hidesBackButton_ = false;
    bool leftItemsSupplementBackButton_ = false;
    std::weak_ptr<NavigationBar> bar_;
};

class NavigationBarDelegate {
public:
    virtual ~NavigationBarDelegate() = default;
    // Asked when the back button is tapped; false keeps the item (the navigation
    // controller pops its controller instead, which updates the bar itself).
    virtual bool shouldPopItem(NavigationBar& bar, NavigationItem& item) { return true; }
};

class NavigationBar : public View {
    KIT_OBJECT;

public:
    // Used for the automatic back button when the previous item has no title.
    static constexpr const char* defaultBackTitle = "返回";
    // Bar buttons sit this far from the bar's edges.
    static constexpr double buttonMargin = 6;

protected:
    explicit NavigationBar(Rect frame = {});

public:
    // Items.
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items, bool animated = false);
    void pushNavigationItem(std::shared_ptr<NavigationItem> item, bool animated = false);
    std::shared_ptr<NavigationItem> popNavigationItem(bool animated = false);
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;  // the one below the top
    void setDelegate(std::weak_ptr<NavigationBarDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<NavigationBarDelegate> delegate() const { return delegate_.lock(); }

    // The views shown for the top item (nullptr when there is none).
    std::shared_ptr<View> titleItemView() const { return titleView_; }
    std::shared_ptr<View> leftItemView() const;   // the left item's or the back button
    std::shared_ptr<View> rightItemView() const;
    std::shared_ptr<View> backButton() const { return backButton_; }
    // Taps the automatic back button (as the driver does).
    void tapBackButton();

    // Looks.
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { barStyle_ = s; setNeedsDisplay(); }
    const Color& tintColor() const { return tintColor_; }
    void setTintColor(Color c);
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(Color c);  // also the background colour
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool b) { translucent_ = b; setNeedsDisplay(); }
    void setBackgroundImage(ImagePtr image, BarMetrics metrics = BarMetrics::Default);
    ImagePtr backgroundImage(BarMetrics metrics = BarMetrics::Default) const;
    const ImagePtr& shadowImage() const { return shadowImage_; }
    void setShadowImage(ImagePtr image) { shadowImage_ = std::move(image); setNeedsDisplay(); }
    const TextAttributes& titleTextAttributes() const { return titleTextAttributes_; }
    void setTitleTextAttributes(TextAttributes attributes);
    // Content under the bar does not show through: not translucent, or an image drawn.
    bool isOpaqueForLayout() const;
    // The bar's background reaches up under the status bar: this rect, in the
    // superview's coordinates, is what the renderer fills.
    Rect backgroundFrame() const;

    void layoutSubviews() override;
    void setFrame(const Rect& frame) override;
    // The background over the background frame, and the shadow image or hairline below.
    bool paintBackground(GraphicsContext& context, const Rect& bounds) const override;

private:
    friend class NavigationItem;
    friend class BarButtonItem;
    void rebuild();
    std::shared_ptr<View> makeItemView(BarButtonItem& item);
    std::shared_ptr<View> makeBackButton(const std::string& title);

    std::vector<std::shared_ptr<NavigationItem>> items_;
    std::weak_ptr<NavigationBarDelegate> delegate_;
    std::shared_ptr<View> titleView_;
    std::vector<std::shared_ptr<View>> leftViews_, rightViews_;
    std::shared_ptr<View> backButton_;
    BarStyle barStyle_ = BarStyle::Default;
    Color tintColor_;
    std::optional<Color> barTintColor_;
    bool translucent_ = true;
    std::map<BarMetrics, ImagePtr> backgroundImages_;
    ImagePtr shadowImage_;
    TextAttributes titleTextAttributes_;
};

}  // namespace kit
