#pragma once
// The service agreement's screen, kept for a later release: nothing opens it yet.

#include "app/PMViewController.h"

class VyxAgreeViewController : public PMViewController {
    KIT_OBJECT;

protected:
    VyxAgreeViewController() = default;
};
