#pragma once
// The system tab bar: one button per item, the selected one marked. The application's
// shell hides it and draws its own, but keeps its frame as the place to draw.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/View.h"

namespace kit {

class TabBar;

class TabBarItem : public Object {
    KIT_OBJECT;

protected:
    TabBarItem() = default;
    TabBarItem(std::string title, ImagePtr image, int tag = 0)
        : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

public:
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    // Shown while selected; the plain image when unset.
    const ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(ImagePtr image);
    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    // Empty: no badge.
    const std::string& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::string value);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);

private:
    friend class TabBar;
    void changed();

    std::string title_;
    ImagePtr image_, selectedImage_;
    int tag_ = 0;
    std::string badgeValue_;
    bool enabled_ = true;
    std::weak_ptr<TabBar> bar_;
};

class TabBarDelegate {
public:
    virtual ~TabBarDelegate() = default;
    virtual void didSelectItem(TabBar& bar, TabBarItem& item) {}
};

class TabBar : public View {
    KIT_OBJECT;

protected:
    explicit TabBar(Rect frame = {});

public:
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<TabBarItem>> items, bool animated = false);
    std::shared_ptr<TabBarItem> selectedItem() const { return selectedItem_.lock(); }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item);
    void setDelegate(std::weak_ptr<TabBarDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<TabBarDelegate> delegate() const { return delegate_.lock(); }

    // The button showing an item, for the driver (nullptr when not shown).
    std::shared_ptr<View> itemView(size_t index) const;
    // What a touch on an enabled item does: tells the delegate.
    void selectItemByTouch(size_t index);

    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(Color c) { barTintColor_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& selectedImageTintColor() const { return selectedImageTintColor_; }
    void setSelectedImageTintColor(Color c) { selectedImageTintColor_ = std::move(c); setNeedsDisplay(); }
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image) { backgroundImage_ = std::move(image); setNeedsDisplay(); }
    const ImagePtr& selectionIndicatorImage() const { return selectionIndicatorImage_; }
    void setSelectionIndicatorImage(ImagePtr image) {
        selectionIndicatorImage_ = std::move(image);
        setNeedsDisplay();
    }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool b) { translucent_ = b; setNeedsDisplay(); }

    void layoutSubviews() override;
    void setFrame(const Rect& frame) override;
    // The bar's tint, image and top hairline as the background; the items as the phone
    // lays them out, each picture above a small title, in place of the item buttons,
    // which are there for touches and the driver.
    bool paintBackground(GraphicsContext& context, const Rect& bounds) const override;
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;
    bool paintsSubviews() const override { return false; }

private:
    friend class TabBarItem;
    void rebuild();
    void refreshSelection();

    std::vector<std::shared_ptr<TabBarItem>> items_;
    std::vector<std::shared_ptr<View>> itemViews_;
    std::weak_ptr<TabBarItem> selectedItem_;
    std::weak_ptr<TabBarDelegate> delegate_;
    std::optional<Color> barTintColor_, selectedImageTintColor_;
    ImagePtr backgroundImage_, selectionIndicatorImage_;
    bool translucent_ = true;
};

}  // namespace kit
