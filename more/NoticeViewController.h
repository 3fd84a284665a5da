#pragma once

#include "kit/ui/TableViewController.h"

class NoticeViewController : public kit::TableViewController {
    KIT_OBJECT;

protected:
    explicit NoticeViewController(kit::TableViewStyle style) : kit::TableViewController(style) {}
};
