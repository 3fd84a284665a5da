#pragma once
// The terms of service: a long text in a scroll view, laid out in the screen's layout file.

#include <memory>

#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

class ServiceViewController : public kit::ViewController {
    KIT_OBJECT;

public:
    // The terms' height, whatever the screen's.
    static constexpr double kContentHeight = 1063;

protected:
    ServiceViewController() { setNibName("ServiceViewController"); }

public:
    void viewDidLoad() override;

    std::shared_ptr<kit::ScrollView> scrollView() { return outlet<kit::ScrollView>("scrollView"); }
};
