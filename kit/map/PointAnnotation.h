#pragma once
// The plain annotation: a coordinate, a title and a subtitle set from outside.

#include "kit/map/Annotation.h"

namespace kit {

class PointAnnotation : public Annotation {
    KIT_OBJECT;

protected:
    explicit PointAnnotation(Coordinate2D coordinate = {}, std::string title = {}, std::string subtitle = {});

public:
    Coordinate2D coordinate() const override { return coordinate_; }
    void setCoordinate(Coordinate2D coordinate);
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

private:
    Coordinate2D coordinate_;
    std::string title_;
    std::string subtitle_;
};

}  // namespace kit
