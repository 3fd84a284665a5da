/*
 * Sets the title, background and the uniform left button, then sizes the scroll content to the
 * screen's width by the terms' fixed height.
 */
#include "more/ServiceViewController.h"

#include "kit/ui/Device.h"
#include "util/ViewControllerHelpers.h"

void ServiceViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    configureLeftBarButtonUniformly(*this);
    setTitle("关于我们");
    view()->setBackgroundColor(kit::Color::rgb255(234, 247, 252));
    if (auto scroll = scrollView())
        scroll->setContentSize({kit::Device::current().screenBounds().size.width, kContentHeight});
}
