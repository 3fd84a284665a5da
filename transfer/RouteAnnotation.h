#pragma once
// A marker of a journey on the plan map: the start, the end, a bus or rail stop, or a
// direction arrow turned by its degree.

#include "kit/map/PointAnnotation.h"

class RouteAnnotation : public kit::PointAnnotation {
    KIT_OBJECT;

public:
    enum Type { kStart = 0, kEnd = 1, kBusStop = 2, kRailStop = 3, kDirection = 4 };

protected:
    RouteAnnotation(kit::Coordinate2D coordinate, std::string title, int type)
        : kit::PointAnnotation(coordinate, std::move(title)), type_(type) {}

public:
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // Rotation of a direction marker, clockwise in degrees.
    int degree() const { return degree_; }
    void setDegree(int degree) { degree_ = degree; }

private:
    int type_ = kStart;
    int degree_ = 0;
};
