/*
 * Draws the selected bus's bubble on the selected-pin picture. A two-line name label and a time
 * label share the top 32 points. Below them, a three-line attributed label holds the content, and
 * setContentText keeps that content at the top of its area.
 */
#include "bus/BusCalloutAnnotationView.h"

#include <algorithm>

#include "kit/map/MapView.h"
#include "kit/ui/Font.h"
#include "kit/ui/Image.h"

namespace {

// The content label's area, 145 by 60 at (17, 35). setContentText only ever narrows its height,
// never past 60.
const kit::Rect kContentFrame{17, 35, 145, 60};

}  // namespace

BusCalloutAnnotationView::BusCalloutAnnotationView(std::shared_ptr<kit::Annotation> annotation,
                                                   std::string reuseIdentifier)
    : AnnotationView(std::move(annotation), std::move(reuseIdentifier)) {}

void BusCalloutAnnotationView::didInit() {
    AnnotationView::didInit();
    setBackgroundColor(kit::Color::clear());
    setImage(kit::Image::named("bus_selected_pin.png"));

    nameLabel_ = kit::make<kit::Label>(kit::Rect{17, 0, 90, 32});
    nameLabel_->setBackgroundColor(kit::Color::clear());
    nameLabel_->setFont(kit::Font::systemFont(13));
    nameLabel_->setTextColor(kit::Color::black());
    nameLabel_->setNumberOfLines(2);
    nameLabel_->setAdjustsFontSizeToFitWidth(true);
    addSubview(nameLabel_);

    timeLabel_ = kit::make<kit::Label>(kit::Rect{100, 0, 80, 32});
    timeLabel_->setBackgroundColor(kit::Color::clear());
    timeLabel_->setFont(kit::Font::systemFont(10));
    timeLabel_->setTextColor(kit::Color::gray());
    addSubview(timeLabel_);

    // Created only here, so setContentText must not be called before didInit has run.
    contentLabel_ = kit::make<kit::AttributedLabel>(kContentFrame);
    contentLabel_->setBackgroundColor(kit::Color::clear());
    contentLabel_->setFont(kit::Font::systemFont(11));
    contentLabel_->setTextColor(kit::Color::gray());
    contentLabel_->setNumberOfLines(3);
    addSubview(contentLabel_);
}

void BusCalloutAnnotationView::setContentText(std::string text) {
    contentLabel_->setText(std::move(text));
    // A label centres its lines in its height; one just as high as its lines keeps
    // them at the top.
    const double height = contentLabel_->sizeThatFits({kContentFrame.width(), kContentFrame.height()}).height;
    // The height is capped at the area's: text measuring 28 gives a frame of (17, 35, 145, 28),
    // and text measuring 90 gives a height of 60.
    contentLabel_->setFrame({kContentFrame.x(), kContentFrame.y(), kContentFrame.width(),
                             std::min(height, kContentFrame.height())});
}
