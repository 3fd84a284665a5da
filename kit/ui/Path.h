#pragma once
// A vector path (move, line, arc, curve, close), the shape of shape layers, shadow
// paths and custom drawing.

#include <vector>

#include "kit/foundation/Geometry.h"

namespace kit {

class Path {
public:
    enum class Op { Move, Line, Curve, ArcToPoint, Arc, Close };
    struct Element {
        Op op;
        Point p[3];          // Move/Line: p[0]; Curve: control1, control2, end; ArcToPoint: tangent1, tangent2
        double radius = 0;   // ArcToPoint, Arc
        double start = 0, end = 0;  // Arc angles (radians)
        bool clockwise = false;     // as seen on screen (y down): the angle grows
        Point center;        // Arc
        bool operator==(const Element&) const;
    };

    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point c1, Point c2, Point end);
    void arcToPoint(Point tangent1, Point tangent2, double radius);  // CGContextAddArcToPoint
    void arc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void close();
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);

    static Path rect(const Rect& r) { Path p; p.addRect(r); return p; }
    static Path roundedRect(const Rect& r, double radius) { Path p; p.addRoundedRect(r, radius); return p; }

    const std::vector<Element>& elements() const { return elements_; }
    bool empty() const { return elements_.empty(); }
    // The points of Move and Line elements in order (what tests compare for polygons).
    std::vector<Point> points() const;
    // Bounding box of everything the path draws, arcs included.
    Rect boundingBox() const;
    // The same outline with every ArcToPoint turned into the line and arc it stands
    // for, for drawing back ends that only know centred arcs.
    Path withArcsResolved() const;
    bool operator==(const Path&) const;

private:
    std::vector<Element> elements_;
};

}  // namespace kit
