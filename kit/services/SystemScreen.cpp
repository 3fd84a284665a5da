#include "kit/services/SystemScreen.h"

#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "kit/ui/View.h"
#include "kit/ui/Window.h"

namespace kit::services {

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
    const double bodyTop = kComposerHeaderHeight + above + kComposerMargin;
    page.body = make<Label>(Rect(kComposerMargin, bodyTop, bounds.size.width - 2 * kComposerMargin,
                                 bounds.size.height - bodyTop));
    page.body->setName("body");
    page.body->setNumberOfLines(0);
    page.view->addSubview(page.body);
    return page;
}

}  // namespace kit::services
