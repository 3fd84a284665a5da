#pragma once
// The arrival board's direction header: both directions' terminals over the two
// direction buttons with a marker under the chosen one, or the two ends of a line
// that runs one way only. Its views are outlets of the board's layout file.

#include <memory>

#include "core/SubBus.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"

class EleStationHeader {
public:
    // Takes the header's outlets from the loaded screen.
    void load(kit::ViewController& screen);
    // The texts of the direction (the labels exchanged for a direction numbered 1).
    void show(const SubBus& sub);
    // Moves the marker under the right-hand (toRight) or left-hand label, over 0.2 s.
    void moveMarker(bool toRight);

private:
    std::shared_ptr<kit::View> oneWayView_;
    std::shared_ptr<kit::Label> oneWayLeftLabel_;
    std::shared_ptr<kit::Label> oneWayRightLabel_;
    std::shared_ptr<kit::Label> leftLabel_;
    std::shared_ptr<kit::Label> rightLabel_;
    std::shared_ptr<kit::ImageView> selectedImageView_;
};
