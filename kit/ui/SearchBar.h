#pragma once
// A search field on a bar, with an optional cancel button. The text field is a real
// subview, so the driver types into it and taps it like any other field; the bar turns
// its editing events into the search bar delegate's calls.

#include <memory>
#include <optional>
#include <string>

#include "kit/ui/Image.h"
#include "kit/ui/TextField.h"
#include "kit/ui/View.h"

namespace kit {

class Button;
class SearchBar;
class SearchBarBackground;

class SearchBarDelegate {
public:
    virtual ~SearchBarDelegate() = default;
    virtual bool searchBarShouldBeginEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar& searchBar) {}
    virtual bool searchBarShouldEndEditing(SearchBar& searchBar) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar& searchBar) {}
    // User edits only; range in UTF-16 units.
    virtual bool searchBarShouldChangeTextInRange(SearchBar& searchBar, TextRange range, const std::string& text) {
        return true;
    }
    virtual void searchBarTextDidChange(SearchBar& searchBar, const std::string& searchText) {}
    virtual void searchBarSearchButtonClicked(SearchBar& searchBar) {}
    virtual void searchBarCancelButtonClicked(SearchBar& searchBar) {}
};

enum class SearchBarStyle { Default, Prominent, Minimal };

class SearchBar : public View, private TextFieldDelegate {
    KIT_OBJECT;

public:
    static constexpr double defaultHeight = 44;

protected:
    explicit SearchBar(Rect frame = {});

public:
    void didInit() override;  // makes the background, the field and the cancel button

    const std::string& text() const;
    void setText(std::string text);
    const std::string& placeholder() const;
    void setPlaceholder(std::string placeholder);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt) { prompt_ = std::move(prompt); setNeedsDisplay(); }
    bool showsCancelButton() const { return showsCancelButton_; }
    void setShowsCancelButton(bool shows) { setShowsCancelButton(shows, false); }
    void setShowsCancelButton(bool shows, bool animated);
    bool showsBookmarkButton() const { return showsBookmarkButton_; }
    void setShowsBookmarkButton(bool b) { showsBookmarkButton_ = b; }
    const ImagePtr& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(ImagePtr image);
    const std::optional<Color>& tintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> c) { tintColor_ = std::move(c); setNeedsDisplay(); }
    const std::optional<Color>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::optional<Color> c) { barTintColor_ = std::move(c); setNeedsDisplay(); }
    SearchBarStyle searchBarStyle() const { return style_; }
    void setSearchBarStyle(SearchBarStyle s) { style_ = s; setNeedsDisplay(); }
    KeyboardType keyboardType() const;
    void setKeyboardType(KeyboardType t);

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SearchBarDelegate> d) { delegate_ = std::move(d); }
    // The search display controller over the bar (SearchDisplayController) hears the
    // beginning of editing, each change of the text and the cancel button, after the
    // delegate. Held weakly.
    void setDisplayController(std::weak_ptr<SearchBarDelegate> controller) {
        displayController_ = std::move(controller);
    }

    const std::shared_ptr<TextField>& textField() const { return textField_; }
    const std::shared_ptr<SearchBarBackground>& backgroundView() const { return background_; }
    const std::shared_ptr<Button>& cancelButton() const { return cancelButton_; }

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;  // the field becomes it
    bool resignFirstResponder() override;
    bool isEditing() const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;  // the given width, 44 high

    // The text and the placeholder.
    static void registerLayoutProperties(LayoutProperties& properties);

private:
    bool textFieldShouldBeginEditing(TextField& textField) override;
    void textFieldDidBeginEditing(TextField& textField) override;
    bool textFieldShouldEndEditing(TextField& textField) override;
    void textFieldDidEndEditing(TextField& textField) override;
    bool shouldChangeCharactersInRange(TextField& textField, TextRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(TextField& textField) override;

    std::shared_ptr<SearchBarBackground> background_;
    std::shared_ptr<TextField> textField_;
    std::shared_ptr<Button> cancelButton_;
    std::string prompt_;
    bool showsCancelButton_ = false;
    bool showsBookmarkButton_ = false;
    ImagePtr backgroundImage_;
    std::optional<Color> tintColor_;
    std::optional<Color> barTintColor_;
    SearchBarStyle style_ = SearchBarStyle::Default;
    std::weak_ptr<SearchBarDelegate> delegate_;
    std::weak_ptr<SearchBarDelegate> displayController_;
};

}  // namespace kit
