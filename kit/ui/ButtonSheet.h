#pragma once
// What alerts and action sheets share: titled buttons by index with an optional cancel
// button, shown over a dimmed screen as one of the application's visible alerts (not
// part of the window's tree), where a tapped button tells the delegate and dismisses.
// Subclasses choose the order of the buttons, their look, the layout and the delegate.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/View.h"

namespace kit {

class Button;

class ButtonSheet : public View {
    KIT_OBJECT;

public:
    // Appends after every button so far; returns the new button's index.
    int addButtonWithTitle(std::string title);
    std::string buttonTitleAtIndex(int index) const;  // "" when out of range
    int numberOfButtons() const { return int(buttonTitles_.size()); }
    int cancelButtonIndex() const { return cancelButtonIndex_; }  // -1: none
    void setCancelButtonIndex(int index);
    int firstOtherButtonIndex() const;  // -1: none
    // The button views, by index, once shown.
    std::shared_ptr<Button> buttonAtIndex(int index) const;

    bool isVisible() const { return visible_; }
    // Takes the sheet away without telling the delegate of a click.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

protected:
    ButtonSheet() = default;

    // Covers the window of `over` (the key window without one) and comes on screen.
    void present(const View* over);
    // After a change that alters the buttons: rebuilt at once while shown.
    void buttonsChanged();
    int validIndex(int index) const { return index >= 0 && index < numberOfButtons() ? index : -1; }
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }

    // Buttons that are neither cancel nor another special kind.
    virtual bool isOtherButton(int index) const { return index != cancelButtonIndex_; }
    // Where the button views go, and their look by index.
    virtual View& buttonContainer() = 0;
    virtual void styleButton(Button& button, int index) = 0;
    // Once registered as visible, and on the way out (no longer visible, still registered).
    virtual void didShow() {}
    virtual void willHide() {}

    // The delegate's messages, each subclass to its own delegate.
    virtual void tellWillPresent() = 0;
    virtual void tellDidPresent() = 0;
    virtual void tellClicked(int buttonIndex) = 0;
    virtual void tellWillDismiss(int buttonIndex) = 0;
    virtual void tellDidDismiss(int buttonIndex) = 0;

private:
    void buttonTapped(int index);
    void rebuildButtons();

    std::vector<std::string> buttonTitles_;
    std::vector<std::shared_ptr<Button>> buttons_;
    int cancelButtonIndex_ = -1;
    bool visible_ = false;
};

}  // namespace kit
