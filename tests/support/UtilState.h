#pragma once
// The utility library's share of a TestWorld: a fresh toast.

#include "util/GlobalPopupAlert.h"

namespace testing_support {

struct UtilState {
    static void reset() { GlobalPopupAlert::resetForTests(); }
};

}  // namespace testing_support
