#pragma once
// An application of one navigation stack on a window, for the benchmarks that push the
// screen they measure onto it.

#include <memory>

#include "kit/foundation/Value.h"
#include "kit/ui/Application.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

class NavigationApp : public kit::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(const kit::Value&) override {
        window = kit::make<kit::Window>();
        navigation = kit::make<kit::NavigationController>(kit::make<kit::ViewController>());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        return true;
    }
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::NavigationController> navigation;
};
