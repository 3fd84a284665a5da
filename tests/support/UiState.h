#pragma once
// kit/ui's share of a TestWorld: the phone's constants, the application (its windows,
// delegate, alerts, orientation, scheduled notifications), no first responder, the
// keyboard down, animations switched on, and no status-bar notice.

#include "kit/ui/Application.h"
#include "kit/ui/Device.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Responder.h"
#include "kit/ui/StatusBarNotice.h"
#include "kit/ui/View.h"

namespace testing_support {

struct UiState {
    static void reset() {
        if (auto responder = kit::Responder::currentFirstResponder()) responder->resignFirstResponder();
        kit::Application::shared().resetForTests();
        kit::Device::reset();
        kit::Keyboard::shared().reset();
        kit::View::setAnimationsEnabled(true);
        kit::StatusBarNotice::resetForTests();
    }
};

}  // namespace testing_support
