#pragma once
// A line through coordinates in order (a bus line's track, one step of a journey),
// with a title a screen may tag it with.

#include <memory>
#include <string>
#include <vector>

#include "kit/location/Location.h"
#include "kit/map/Overlay.h"

namespace kit {

class Polyline : public Overlay {
    KIT_OBJECT;

protected:
    explicit Polyline(std::vector<Coordinate2D> coordinates);

public:
    static std::shared_ptr<Polyline> withCoordinates(std::vector<Coordinate2D> coordinates);

    const std::vector<Coordinate2D>& coordinates() const { return coordinates_; }
    size_t pointCount() const { return coordinates_.size(); }

    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }
    std::string describe() const override;

private:
    std::vector<Coordinate2D> coordinates_;
    std::string title_;
    std::string subtitle_;
};

}  // namespace kit
