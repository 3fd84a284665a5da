#pragma once

#include "app/PMViewController.h"

class SubwayViewController : public PMViewController {
    KIT_OBJECT;

protected:
    SubwayViewController() = default;
};
