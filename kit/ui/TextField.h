#pragma once
// One line of editable text. Typing goes through insertText / deleteBackward while it is
// the first responder; every user edit can be vetoed by the delegate, then sends
// EditingChanged and posts the text-did-change notification (object: the field as a
// std::shared_ptr<TextField>; sender: the field). Setting text from code does neither,
// as on the phone.

#include <memory>
#include <string>

#include "kit/ui/Control.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextInputTraits.h"
#include "kit/ui/TextRange.h"

namespace kit {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& textField) { return true; }
    virtual void textFieldDidBeginEditing(TextField& textField) {}
    virtual bool textFieldShouldEndEditing(TextField& textField) { return true; }
    virtual void textFieldDidEndEditing(TextField& textField) {}
    // range in UTF-16 units of the current text; replacement "" for a deletion.
    virtual bool shouldChangeCharactersInRange(TextField& textField, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& textField) { return true; }
    virtual bool textFieldShouldReturn(TextField& textField) { return true; }
};

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

class TextField : public Control, public TextInputTraits {
    KIT_OBJECT;

public:
    static constexpr const char* textDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* textDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* textDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
    static constexpr double clearButtonSize = 19;

protected:
    explicit TextField(Rect frame = {});

public:
    const std::string& text() const { return text_; }
    // Puts the caret at the end of the new text.
    virtual void setText(std::string text);
    // The selection in UTF-16 units; an empty one is the caret, where typing goes and
    // before which the delete key removes a character. Set, it is clamped to the text.
    TextRange selectedRange() const { return selectedRange_; }
    void setSelectedRange(TextRange range);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(std::string p);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& c);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a);
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle s);
    const ImagePtr& background() const { return background_; }
    void setBackground(ImagePtr image);
    const ImagePtr& disabledBackground() const { return disabledBackground_; }
    void setDisabledBackground(ImagePtr image);
    bool clearsOnBeginEditing() const { return clearsOnBeginEditing_; }
    void setClearsOnBeginEditing(bool b) { clearsOnBeginEditing_ = b; }
    bool adjustsFontSizeToFitWidth() const { return adjustsFontSizeToFitWidth_; }
    void setAdjustsFontSizeToFitWidth(bool b) { adjustsFontSizeToFitWidth_ = b; }
    double minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(double s) { minimumFontSize_ = s; }

    TextFieldViewMode clearButtonMode() const { return clearButtonMode_; }
    void setClearButtonMode(TextFieldViewMode m);
    // Left and right views are subviews shown by their mode.
    const std::shared_ptr<View>& leftView() const { return leftView_; }
    void setLeftView(std::shared_ptr<View> view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode m);
    const std::shared_ptr<View>& rightView() const { return rightView_; }
    void setRightView(std::shared_ptr<View> view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode m);
    bool isClearButtonShown() const;

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> d) { delegate_ = std::move(d); }
    bool isEditing() const { return editing_; }

    // Geometry for layout and the renderer, in bounds coordinates.
    Rect leftViewRectForBounds(const Rect& bounds) const;
    Rect rightViewRectForBounds(const Rect& bounds) const;
    Rect clearButtonRectForBounds(const Rect& bounds) const;
    Rect textRectForBounds(const Rect& bounds) const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    // Editing begins and ends with the delegate's consent.
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // The keyboard: each "\n" is the return key; the text replaces the selection.
    void insertText(const std::string& text) override;
    // Removes the selection, or else the character before the caret as the rider sees
    // it (an emoji is one).
    void deleteBackward() override;
    // The return key: asks textFieldShouldReturn; on yes sends EditingDidEndOnExit, and
    // editing ends when someone listens for that event.
    void returnKey();
    // The clear button: asks textFieldShouldClear, then empties the text as a user edit.
    void clearText();

    // A tap makes the field the first responder; on the clear button it clears.
    void touchesEnded(const std::vector<Touch>& touches) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

    // The text ("•" per character when secure), or "[placeholder]" when empty.
    std::string describeText() const override;
    std::string describeState() const override;  // adds "editing"
    // A tap starts editing; on the field being edited it only moves the caret, so the
    // driver takes a suggestion of the same text for what a rider means.
    bool reactsToTap() const override { return isEnabled() && !editing_; }
    // The background image or border, the text or placeholder and the clear button.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    // Text, placeholder, font, colour, alignment, border, clear button and the
    // keyboard's traits, besides a control's.
    static void registerLayoutProperties(LayoutProperties& properties);

private:
    bool isShown(TextFieldViewMode mode) const;
    // A user edit: vetoed by the delegate or applied with its event and notification.
    bool replaceByUser(TextRange range, const std::string& replacement);
    void placeSideView(const std::shared_ptr<View>& view, TextFieldViewMode mode, const Rect& frame);

    std::string text_;
    TextRange selectedRange_;
    std::string placeholder_;
    Font font_ = Font::systemFont(Font::labelFontSize());
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ImagePtr background_;
    ImagePtr disabledBackground_;
    bool clearsOnBeginEditing_ = false;
    bool adjustsFontSizeToFitWidth_ = false;
    double minimumFontSize_ = 0;
    TextFieldViewMode clearButtonMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> leftView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    std::shared_ptr<View> rightView_;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    std::weak_ptr<TextFieldDelegate> delegate_;
    bool editing_ = false;
};

}  // namespace kit
