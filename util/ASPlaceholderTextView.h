#pragma once
// A multi-line text view that shows a grey placeholder while it is empty.

#include <string>

#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/TextView.h"

class ASPlaceholderTextView : public kit::TextView {
    KIT_OBJECT;

protected:
    explicit ASPlaceholderTextView(kit::Rect frame = {});

public:
    void didInit() override;

    const std::string& placeholder() const { return placeholder_; }
    // Redraws only when the text changes.
    void setPlaceholder(std::string placeholder);
    const kit::Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const kit::Color& color);

    // Every change that moves or reveals the placeholder redraws.
    void setText(std::string text) override;
    void insertText(const std::string& text) override;
    void setFont(const kit::Font& font) override;
    void setTextAlignment(kit::TextAlignment alignment) override;
    void setContentInset(const kit::EdgeInsets& inset) override;

    // The text, or "[placeholder]" while it is empty, as a text field reads.
    std::string describeText() const override;
    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;
    bool hasCustomDrawing() const override { return true; }

private:
    void textDidChange(const kit::Notification& notification);

    std::string placeholder_;
    kit::Color placeholderColor_ = kit::Color::white(0.702);
};
