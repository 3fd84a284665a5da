#pragma once
// The real-time arrival board of one line direction. For now it carries the two
// reminder flags the application delegate advances when a waiting reminder arrives;
// the board's screen is built on top of this class.

#include "kit/ui/ViewController.h"

class EleStationViewController : public kit::ViewController {
    KIT_OBJECT;

protected:
    EleStationViewController() = default;

public:
    // The advance reminder has been raised for the present waiting station.
    bool isFirst() const { return isFirst_; }
    virtual void setIsFirst(bool b) { isFirst_ = b; }
    // The arriving-now reminder has been raised (implies isFirst).
    bool isSecond() const { return isSecond_; }
    virtual void setIsSecond(bool b);

private:
    bool isFirst_ = false;
    bool isSecond_ = false;
};
