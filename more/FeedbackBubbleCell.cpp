/*
 * Builds a feedback message cell from its layout, or from views made in code when the layout lacks
 * them, and sizes its bubble to the text on each layout pass. fromNib finds four outlets by name,
 * creates any missing one at a fixed frame in the content view, and lets the text wrap.
 * layoutSubviews measures the text and resizes the bubble, the text label and the time label.
 * Callers set the texts and then call setNeedsLayout, so the sizes follow the new text.
 */
#include "more/FeedbackBubbleCell.h"

#include "kit/ui/Font.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutLoader.h"
#include "util/StringHelpers.h"

namespace {
// Lets the layout loader create a FeedbackBubbleCell from the "FeedbackBubbleCell" file.
const kit::LayoutClass<FeedbackBubbleCell> feedbackBubbleCellLayoutClass("FeedbackBubbleCell");
}

FeedbackBubbleCell::FeedbackBubbleCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<FeedbackBubbleCell> FeedbackBubbleCell::fromNib() {
    auto cell = std::dynamic_pointer_cast<FeedbackBubbleCell>(kit::LayoutLoader::load("FeedbackBubbleCell", nullptr));
    if (!cell) cell = kit::make<FeedbackBubbleCell>();
    cell->timeLabel_ = std::dynamic_pointer_cast<kit::Label>(cell->viewNamed("timeLabel"));
    cell->nameLabel_ = std::dynamic_pointer_cast<kit::Label>(cell->viewNamed("nameLabel"));
    cell->contentLabel_ = std::dynamic_pointer_cast<kit::Label>(cell->viewNamed("contentLabel"));
    cell->talkImageView_ = std::dynamic_pointer_cast<kit::ImageView>(cell->viewNamed("talkImageView"));
    // A missing layout file still gives a cell that shows the message.
    auto ensure = [&cell]<class T>(std::shared_ptr<T>& view, kit::Rect frame) {
        if (view) return;
        view = kit::make<T>(frame);
        cell->contentView()->addSubview(view);
    };
    // Fallback frames put the bubble at x 50 behind the text at x 62, the name at the left and the
    // time under the bubble.
    ensure(cell->talkImageView_, kit::Rect{50, 8, 260, 24});
    ensure(cell->nameLabel_, kit::Rect{6, 8, 40, 20});
    ensure(cell->contentLabel_, kit::Rect{62, 11, 240, 17});
    ensure(cell->timeLabel_, kit::Rect{60, 37, 240, 14});
    // Zero lines lets a long message wrap over as many lines as it needs.
    cell->contentLabel_->setNumberOfLines(0);
    cell->setSelectionStyle(kit::TableViewCellSelectionStyle::None);
    return cell;
}

void FeedbackBubbleCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // Layout can run before fromNib has connected the outlets; until then nothing is resized.
    if (!talkImageView_ || !contentLabel_ || !timeLabel_) return;
    const double f = kit::Font::smallSystemFontSize() + 2;
    const kit::Font font = kit::Font::systemFont(f);
    const std::string& text = contentLabel_->text();
    const double w = widthWithFont(text, font, f);
    // If f is 14: a one-line width of 100 gives a 120 × 24 bubble. A width of 300 wraps at 240 in
    // a 260-wide bubble, 10 taller than the wrapped text.
    kit::Size bubble = w <= kTextWidth ? kit::Size{w + 20, f + 10}
                                       : kit::Size{kTextWidth + 20, heightWithFont(text, font, kTextWidth) + 10};
    const kit::Rect talk = talkImageView_->frame();
    talkImageView_->setFrame({talk.x(), talk.y(), bubble.width, bubble.height});
    const kit::Rect content = contentLabel_->frame();
    // The text keeps its origin and sits 20 narrower and 7 shorter than the bubble.
    contentLabel_->setFrame({content.x(), content.y(), bubble.width - 20, bubble.height - 7});
    const kit::Rect time = timeLabel_->frame();
    // The time goes 5 below the bubble's bottom, one font size high and as wide as the text
    // column.
    timeLabel_->setFrame({time.x(), talk.y() + bubble.height + 5, kTextWidth, f});
}
