#include "kit/services/MessageComposeViewController.h"

#include <atomic>

#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit::services {

namespace {

std::atomic<bool> textAvailable{true};

constexpr double kMargin = 10;
constexpr double kHeaderHeight = 64;

}  // namespace

bool MessageComposeViewController::canSendText() { return textAvailable.load(); }

void MessageComposeViewController::setCanSendText(bool available) { textAvailable = available; }

void MessageComposeViewController::resetForTests() { textAvailable = true; }

void MessageComposeViewController::setBody(std::string body) {
    body_ = std::move(body);
    updateLabels();
}

void MessageComposeViewController::loadView() {
    const Rect bounds = Device::current().screenBounds();
    auto view = make<View>(bounds);
    view->setBackgroundColor(Color::white());
    auto title = make<Label>(Rect(0, 20, bounds.size.width, kHeaderHeight - 20));
    title->setText("新信息");
    title->setTextAlignment(TextAlignment::Center);
    view->addSubview(title);
    const double bodyTop = kHeaderHeight + kMargin;
    bodyLabel_ = make<Label>(Rect(kMargin, bodyTop, bounds.size.width - 2 * kMargin, bounds.size.height - bodyTop));
    bodyLabel_->setName("body");
    bodyLabel_->setNumberOfLines(0);
    view->addSubview(bodyLabel_);
    setView(view);
    updateLabels();
}

void MessageComposeViewController::updateLabels() {
    if (bodyLabel_) bodyLabel_->setText(body_);
}

bool MessageComposeViewController::deliverResult(MessageComposeResult result) {
    // A composer is presented over everything else, so it is the deepest presented screen.
    auto window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return false;
    std::shared_ptr<ViewController> top = window->rootViewController();
    while (auto presented = top->presentedViewController()) top = presented;
    auto composer = std::dynamic_pointer_cast<MessageComposeViewController>(top);
    if (!composer || composer->finished_) return false;
    composer->finished_ = true;
    if (auto delegate = composer->messageComposeDelegate()) delegate->messageComposeViewControllerDidFinish(*composer, result);
    return true;
}

}  // namespace kit::services
