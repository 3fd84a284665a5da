/*
 * Base of the line forms: it finds its outlets, wires the text view and field to itself, resizes
 * the scroll view with the keyboard and sends a finished form to the bus API. viewDidLoad fills
 * every view the handlers, delegates and submit dereference, so it must run before any of them.
 * Subclasses supply onSubmit and call submit with their parameters. The destructor undoes the
 * observer and delegate registrations viewDidLoad made.
 */
#include "more/LineFormViewController.h"

#include "core/PublicMessages.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/NavigationController.h"
#include "util/ViewControllerHelpers.h"

LineFormViewController::LineFormViewController(std::string nibName, double fieldOffset) : fieldOffset_(fieldOffset) {
    setNibName(std::move(nibName));
}

LineFormViewController::~LineFormViewController() {
    // Dropped here so that no keyboard notification or delegate call reaches the form once it is
    // gone.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    if (textView_) textView_->setDelegate(std::weak_ptr<kit::TextViewDelegate>());
    if (textField_) textField_->setDelegate(std::weak_ptr<kit::TextFieldDelegate>());
    // The overlay was lent to the navigation controller's view; it leaves with the form.
    if (hud_) hud_->removeFromSuperview();
}

void LineFormViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // A layout file without an outlet leaves a stand-in, so the form still works.
    textView_ = outlet<ASPlaceholderTextView>("textView");
    if (!textView_) textView_ = kit::make<ASPlaceholderTextView>();
    textField_ = outlet<kit::TextField>("textField");
    if (!textField_) textField_ = kit::make<kit::TextField>();
    scrollView_ = outlet<kit::ScrollView>("scrollView");
    if (!scrollView_) scrollView_ = kit::make<kit::ScrollView>();

    auto self = this->self<LineFormViewController>();
    textView_->setDelegate(std::static_pointer_cast<kit::TextViewDelegate>(self));
    textField_->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(self, kit::Keyboard::didShowNotification, &LineFormViewController::keyboardWasShown);
    center.addObserver(self, kit::Keyboard::didHideNotification, &LineFormViewController::keyboardWasHidden);
    configureLeftBarButtonUniformly(*this);

    // The overlay goes on the navigation controller's view when there is one, so it covers the
    // whole stack rather than only the form.
    auto navigation = navigationController();
    auto container = navigation ? navigation->view() : view();
    hud_ = kit::make<kit::ProgressHUD>(container.get());
    container->addSubview(hud_);
    hud_->setLabelText("正在提交...");
    textView_->setBackgroundColor(kit::Color::clear());
}

std::function<void(kit::Control&)> LineFormViewController::actionNamed(const std::string& name) {
    // Each action holds the form weakly, so a control neither keeps the form alive nor calls into
    // it once it is gone. An unknown name gets nullptr, meaning no action.
    std::weak_ptr<LineFormViewController> weak = weakSelf<LineFormViewController>();
    auto run = [weak](void (LineFormViewController::*action)()) {
        return [weak, action](kit::Control&) {
            if (auto form = weak.lock()) ((*form).*action)();
        };
    };
    if (name == "onSubmit:") return run(&LineFormViewController::onSubmit);
    if (name == "onCancel:") return run(&LineFormViewController::onCancel);
    if (name == "onHideKeywindow:") return run(&LineFormViewController::onHideKeywindow);
    return nullptr;
}

void LineFormViewController::keyboardWasShown(const kit::Notification& notification) {
    // The content grows past the frame by the keyboard's height: a 400-high frame and a 216-high
    // keyboard give content 616 high, so the lower parts can scroll above the keyboard.
    const kit::Rect frame = scrollView_->frame();
    scrollView_->setContentSize(
        {frame.size.width, frame.size.height + kit::Keyboard::frameBegin(notification).size.height});
}

void LineFormViewController::keyboardWasHidden(const kit::Notification& notification) {
    // Subtracts from the current content size rather than resetting to the frame, so a show and a
    // hide of the same keyboard cancel out.
    kit::Size size = scrollView_->contentSize();
    size.height -= kit::Keyboard::frameBegin(notification).size.height;
    scrollView_->setContentSize(size);
}

void LineFormViewController::textFieldDidBeginEditing(kit::TextField&) {
    // Only ever scrolls down: with fieldOffset_ 120 and the form at 0 it animates to 120; at 200
    // already it stays put.
    if (scrollView_->contentOffset().y <= fieldOffset_) scrollView_->setContentOffset({0, fieldOffset_}, true);
}

bool LineFormViewController::textFieldShouldReturn(kit::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

bool LineFormViewController::shouldChangeTextInRange(kit::TextView&, kit::TextRange, const std::string& replacement) {
    // A lone return key press is swallowed and moves focus to the field; any other replacement,
    // even pasted text containing line breaks, goes in.
    if (replacement != "\n") return true;
    textField_->becomeFirstResponder();
    return false;
}

void LineFormViewController::onCancel() { textView_->setText(""); }

void LineFormViewController::onHideKeywindow() {
    textView_->resignFirstResponder();
    textField_->resignFirstResponder();
}

std::string LineFormViewController::trimBlanks(const std::string& text) { return kit::text::trim(text, " \t"); }

void LineFormViewController::submit(kit::Value parameters, std::function<void()> succeeded) {
    hud_->show(true);
    std::weak_ptr<LineFormViewController> weak = weakSelf<LineFormViewController>();
    TarvexEngine::shareEngine()->pathURL(TarvexEngine::busOperationURL(), parameters, "GET", RequestOptions{}, this,
                                         [weak, succeeded = std::move(succeeded)](const ApiResult& result) {
                                             // If the form is gone when the reply arrives, nothing
                                             // runs, not even hiding the overlay.
                                             auto form = weak.lock();
                                             if (!form) return;
                                             form->hud_->hide(true);
                                             // The overlay is down before the result is checked,
                                             // so a failure leaves the form editable.
                                             if (!result.ok()) return;
                                             if (succeeded) succeeded();
                                             Public::alertOK("", "提交成功");
                                             back(*form);
                                         });
}
