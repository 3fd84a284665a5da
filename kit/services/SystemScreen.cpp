/*
 * Finds the top of the key window's presentation chain and builds the full-screen composer page
 * that the composer screens fill with their own fields and button actions.
 */
#include "kit/services/SystemScreen.h"

#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit::services {

namespace {

constexpr double kComposerBarButtonWidth = 64;

}  // namespace

std::shared_ptr<ViewController> deepestPresentedScreen() {
    auto window = Application::shared().keyWindow();
    if (!window || !window->rootViewController()) return nullptr;
    std::shared_ptr<ViewController> top = window->rootViewController();
    while (auto presented = top->presentedViewController()) top = presented;
    return top;
}

ComposerPage makeComposerPage(const std::string& title, double above) {
    const Rect bounds = Device::current().screenBounds();
    ComposerPage page;
    page.view = make<View>(bounds);
    page.view->setBackgroundColor(Color::white());
    auto titleLabel = make<Label>(Rect(0, 20, bounds.size.width, kComposerHeaderHeight - 20));
    titleLabel->setText(title);
    titleLabel->setTextAlignment(TextAlignment::Center);
    page.view->addSubview(titleLabel);
    // Captures page by reference, so each button lands on the page's view; like the title, it sits
    // below the top 20 points of the header.
    auto barButton = [&](const char* title, double x) {
        auto button = make<Button>(ButtonType::System);
        button->setTitle(title);
        button->setFrame(Rect(x, 20, kComposerBarButtonWidth, kComposerHeaderHeight - 20));
        page.view->addSubview(button);
        return button;
    };
    page.cancel = barButton("取消", 0);
    page.send = barButton("发送", bounds.size.width - kComposerBarButtonWidth);
    // With the 64-point header, above of 44 and a margin of 10, the body starts at 118; on a 320
    // by 480 screen it is 300 wide and 362 tall.
    const double bodyTop = kComposerHeaderHeight + above + kComposerMargin;
    page.body = make<Label>(Rect(kComposerMargin, bodyTop, bounds.size.width - 2 * kComposerMargin,
                                 bounds.size.height - bodyTop));
    page.body->setName("body");
    page.body->setNumberOfLines(0);
    page.view->addSubview(page.body);
    return page;
}

}  // namespace kit::services
