#pragma once
// The rating form of a line direction: one to five stars (five at first), the comment
// and an optional name. An accepted rating is announced with
// kCommentUpdateDataNotification, so the list shows it at once.

#include "more/LineFormViewController.h"

namespace kit {
class Control;
}

class CreateCommentViewController : public LineFormViewController {
    KIT_OBJECT;

public:
    // How far the form scrolls when the name field starts editing.
    static constexpr double kFieldOffset = 120;
    // The star buttons are tagged kFirstStarTag to kFirstStarTag + 4.
    static constexpr int kFirstStarTag = 11;

protected:
    CreateCommentViewController() : LineFormViewController("CreateCommentViewController", kFieldOffset) {}

public:
    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    int score() const { return score_; }
    void onStar(kit::Control& sender);
    void onSubmit() override;

private:
    int score_ = 5;
};
