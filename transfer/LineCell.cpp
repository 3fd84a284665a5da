/*
 * Lays out a step picture and a bold text label. setCellData swaps in the walk or ride picture and
 * widens the label to fill the row up to a fixed right margin.
 */
#include "transfer/LineCell.h"

#include "kit/ui/Font.h"

LineCell::LineCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

void LineCell::didInit() {
    kit::TableViewCell::didInit();
    typeImageView_ = kit::make<kit::ImageView>(kit::Rect{10, 10, 11.5, 19});
    // The walk picture is shown until setCellData picks one.
    typeImageView_->setImage(kit::Image::named("plan_route.png"));
    contentView()->addSubview(typeImageView_);
    contentLabel_ = kit::make<kit::AttributedLabel>(kit::Rect{26.5, 10, 283.5, 19});
    contentLabel_->setBackgroundColor(kit::Color::clear());
    contentLabel_->setFont(kit::Font::boldSystemFont(15));
    contentLabel_->setTextColor(kit::Color::black());
    contentView()->addSubview(contentLabel_);
}

void LineCell::setCellData(const PlanStep& step) {
    auto image = kit::Image::named(step.isRide() ? "plan_line.png" : "plan_route.png");
    typeImageView_->setImage(image);
    kit::Rect frame = typeImageView_->frame();
    // Keeps the picture's origin and takes the image's own size; with no image, the old frame
    // stays.
    if (image) typeImageView_->setFrame({frame.x(), frame.y(), image->size().width, image->size().height});
    frame = typeImageView_->frame();
    kit::Rect text = contentLabel_->frame();
    // Label width is 320 minus the picture's right edge minus 15: a picture at x 10, 11.5 wide
    // gives 283.5, the initial width.
    contentLabel_->setFrame({text.x(), text.y(), 320 - frame.x() - frame.width() - 15, text.height()});
}
