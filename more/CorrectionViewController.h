#pragma once
// "线路纠错": a rider reports wrong data of a line direction. The text starts with a
// sentence naming the line and its terminals that ends in "应该是 ", so that the rider
// only completes it; a contact is optional. Sent with the device's identifier.

#include "more/LineFormViewController.h"

class CorrectionViewController : public LineFormViewController {
    KIT_OBJECT;

public:
    // How far the form scrolls when the contact field starts editing.
    static constexpr double kFieldOffset = 80;

protected:
    CorrectionViewController() : LineFormViewController("CorrectionViewController", kFieldOffset) {}

public:
    void viewDidLoad() override;
    void onSubmit() override;
    // Empties the contact and the text, the prefilled sentence too.
    void onCancel() override;
};
