#pragma once
// A small glossy count badge for a tab button or a table cell. Touching it acts like
// touching the view it sits on.

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/View.h"

namespace kit {
class TableViewCell;
}

class UIBadgeViewDelegate {
public:
    virtual ~UIBadgeViewDelegate() = default;
    // tab: the view the badge sits on.
    virtual void selectedTab(kit::View& tab) = 0;
};

class UIBadgeView : public kit::View {
    KIT_OBJECT;

protected:
    explicit UIBadgeView(kit::Rect frame = {});

public:
    // The drawn width: the text's width plus margins, known after the first drawing.
    unsigned width() const { return width_; }
    void setWidth(unsigned width) { width_ = width; }
    const std::string& badgeString() const { return badgeString_; }
    void setBadgeString(std::string text);
    const kit::Font& font() const { return font_; }
    void setFont(const kit::Font& font);
    // The cell whose highlighted or selected state switches the fill colour.
    std::shared_ptr<kit::TableViewCell> parent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<kit::TableViewCell> cell) { parent_ = std::move(cell); }
    // Unset: the default colours.
    const std::optional<kit::Color>& badgeColor() const { return badgeColor_; }
    void setBadgeColor(std::optional<kit::Color> color);
    const std::optional<kit::Color>& badgeColorHighlighted() const { return badgeColorHighlighted_; }
    void setBadgeColorHighlighted(std::optional<kit::Color> color);
    bool shadowEnabled() const { return shadowEnabled_; }
    void setShadowEnabled(bool enabled);
    std::shared_ptr<UIBadgeViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<UIBadgeViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;
    bool hasCustomDrawing() const override { return true; }
    // Adds a closed rounded rectangle to the context's current path.
    static void drawRoundedRect(const kit::Rect& rect, kit::GraphicsContext& context, double radius);

    void touchesBegan(const std::vector<kit::Touch>& touches) override;
    bool reactsToTap() const override { return true; }  // selects its tab

private:
    unsigned width_ = 0;
    std::string badgeString_;
    kit::Font font_ = kit::Font::boldSystemFont(14);
    std::weak_ptr<kit::TableViewCell> parent_;
    std::optional<kit::Color> badgeColor_;
    std::optional<kit::Color> badgeColorHighlighted_;
    bool shadowEnabled_ = false;
    std::weak_ptr<UIBadgeViewDelegate> delegate_;
};
