#pragma once
// One message of the feedback conversation: who wrote it, the text in a speech bubble
// that grows with it, and its time under the bubble. Loaded from its layout file.

#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

class FeedbackBubbleCell : public kit::TableViewCell {
    KIT_OBJECT;

public:
    static constexpr const char* kReuseIdentifier = "FeedbackBubbleCell";
    // A bubble grows with a one-line text up to this width; longer texts wrap at it.
    static constexpr double kTextWidth = 240;

protected:
    FeedbackBubbleCell();

public:
    // A new cell from the layout file, its outlets connected.
    static std::shared_ptr<FeedbackBubbleCell> fromNib();

    const std::shared_ptr<kit::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<kit::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<kit::ImageView>& talkImageView() const { return talkImageView_; }

    // The bubble fits the text: one line of width w takes (w + 20, f + 10), a longer
    // text wraps at 240 points in a 260-point bubble; the time goes under the bubble.
    void layoutSubviews() override;

private:
    std::shared_ptr<kit::Label> timeLabel_;
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::Label> contentLabel_;
    std::shared_ptr<kit::ImageView> talkImageView_;
};
