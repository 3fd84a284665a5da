#pragma once
// "软件支持": who builds and supports the application, laid out in the screen's layout file.

#include "kit/ui/ViewController.h"

class SupportViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    SupportViewController() { setNibName("SupportViewController"); }

public:
    void viewDidLoad() override;
};
