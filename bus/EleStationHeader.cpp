/*
 * Drives the arrival board's direction header through outlets looked up by name on the screen.
 * load must run first, since show and moveMarker use what it fetches. show fills either the
 * one-way view or the two direction labels. moveMarker slides the marker and recolours the pair.
 */
#include "bus/EleStationHeader.h"

#include <utility>

namespace {

const kit::Color& chosenColor() {
    // Built once and shared by every call.
    static const kit::Color color = kit::Color::rgb255(44, 181, 253);
    return color;
}

}  // namespace

void EleStationHeader::load(kit::ViewController& screen) {
    oneWayView_ = screen.outlet<kit::View>("oneWayView");
    oneWayLeftLabel_ = screen.outlet<kit::Label>("oneWayLeftLabel");
    oneWayRightLabel_ = screen.outlet<kit::Label>("oneWayRightLabel");
    leftLabel_ = screen.outlet<kit::Label>("leftLabel");
    rightLabel_ = screen.outlet<kit::Label>("rightLabel");
    selectedImageView_ = screen.outlet<kit::ImageView>("selectedImageView");
}

void EleStationHeader::show(const SubBus& sub) {
    // A returnKey below 1 means the line runs one way: both ends are shown in the chosen colour
    // and the direction labels are left untouched.
    if (sub.returnKey() < 1) {
        oneWayLeftLabel_->setTextColor(chosenColor());
        oneWayRightLabel_->setTextColor(chosenColor());
        oneWayLeftLabel_->setText(sub.begin_station());
        oneWayRightLabel_->setText(sub.end_station());
        oneWayView_->setHidden(false);
        return;
    }
    oneWayView_->setHidden(true);
    std::string left = "开往 " + sub.end_station();
    // The return direction runs to returnEndStation, or back to begin_station when that is empty:
    // from A to B with no return terminal, the labels read "开往 B" and "开往 A".
    std::string right = "开往 " + (sub.returnEndStation().empty() ? sub.begin_station() : sub.returnEndStation());
    if (sub.direction() == 1) std::swap(left, right);
    leftLabel_->setText(left);
    rightLabel_->setText(right);
}

void EleStationHeader::moveMarker(bool toRight) {
    auto chosen = toRight ? rightLabel_ : leftLabel_;
    auto other = toRight ? leftLabel_ : rightLabel_;
    // The marker keeps its y and takes the chosen label's x; the other label dims to 60% white.
    kit::View::animate(0.2, [&] {
        selectedImageView_->setCenter({chosen->center().x, selectedImageView_->center().y});
        chosen->setTextColor(chosenColor());
        other->setTextColor(kit::Color::white(0.6));
    });
}
