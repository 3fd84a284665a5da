#pragma once
// Scrolling, multi-line editable text. User edits (insertText, deleteBackward) ask the
// delegate, then tell it textViewDidChange and post the text-did-change notification
// (object: the view as a std::shared_ptr<TextView>; sender: the view); setText from code
// does not. The text setters are virtual so subclasses (a text view
// with a placeholder) can follow every change.

#include <memory>
#include <string>

#include "kit/ui/Font.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TextInputTraits.h"
#include "kit/ui/TextRange.h"

namespace kit {

class TextView;

class TextViewDelegate : public virtual ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
    virtual void textViewDidBeginEditing(TextView& textView) {}
    virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
    virtual void textViewDidEndEditing(TextView& textView) {}
    // range in UTF-16 units of the current text; replacement "" for a deletion.
    virtual bool shouldChangeTextInRange(TextView& textView, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual void textViewDidChange(TextView& textView) {}
};

class TextView : public ScrollView, public TextInputTraits {
    KIT_OBJECT;

public:
    static constexpr const char* textDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* textDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* textDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

protected:
    explicit TextView(Rect frame = {});

public:
    const std::string& text() const { return text_; }
    virtual void setText(std::string text);
    const Font& font() const { return font_; }
    virtual void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    virtual void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    virtual void setTextAlignment(TextAlignment a);
    bool isEditable() const { return editable_; }
    void setEditable(bool b);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool b) { selectable_ = b; }
    // Space between the bounds and the text (the phone's text container inset).
    const EdgeInsets& textContainerInset() const { return textContainerInset_; }
    void setTextContainerInset(const EdgeInsets& inset);

    std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextViewDelegate> d);
    bool isEditing() const { return editing_; }

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void insertText(const std::string& text) override;
    void deleteBackward() override;

    // A tap starts editing; a text view that cannot be edited passes touches on.
    bool reactsToTap() const override { return editable_ && !editing_; }  // as a text field's
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;

    std::string describeText() const override { return text_; }
    // The text, wrapped within the container inset.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    // Text, font, colour, editable and the keyboard's traits, besides a scroll view's.
    static void registerLayoutProperties(LayoutProperties& properties);

protected:
    void boundsDidChange(Size oldSize) override;

private:
    bool replaceByUser(TextRange range, const std::string& replacement);
    // Content height follows the text so the view scrolls over all of it.
    void updateContentSize();

    std::string text_;
    Font font_ = Font::systemFont(Font::systemFontSize());
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool selectable_ = true;
    EdgeInsets textContainerInset_{8, 0, 8, 0};
    std::weak_ptr<TextViewDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace kit
