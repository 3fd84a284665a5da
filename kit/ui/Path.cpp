/*
 * Records a path as a list of Elements that the builder calls append. From that list it derives
 * the Move and Line points, an equivalent path with each ArcToPoint replaced by a line plus a
 * centred arc, and a bounding box. boundingBox resolves arcs first, so it only has to measure
 * centred arcs, whose angles sweepRange puts in ascending order. Equality compares element lists
 * field by field, so two lists that draw the same shape from different elements are unequal.
 */
#include "kit/ui/Path.h"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Angles are radians from the +x axis; with y pointing down, a growing angle turns clockwise on
// screen.
Point pointOnCircle(Point center, double radius, double angle) {
    return {center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
}

// The angles of an arc, ordered so that the sweep runs from lo to hi.
void sweepRange(const Path::Element& e, double& lo, double& hi) {
    double sweep = e.clockwise ? e.end - e.start : e.start - e.end;
    // Puts the sweep in [0, 2π). A clockwise arc from 0 to -π/2 sweeps -π/2, which becomes 3π/2. A
    // sweep of exactly 2π becomes 0.
    sweep = std::fmod(sweep, 2 * M_PI);
    if (sweep < 0) sweep += 2 * M_PI;
    if (e.clockwise) {
        lo = e.start;
        hi = e.start + sweep;
    } else {
        // Counterclockwise arcs start their range below start, so lo <= hi in both cases.
        lo = e.start - sweep;
        hi = e.start;
    }
}

Path::Element element(Path::Op op) {
    // Brace-initialised, so the fields an op does not use hold fixed values that operator== can
    // compare.
    Path::Element e{};
    e.op = op;
    return e;
}

}  // namespace

bool Path::Element::operator==(const Element& o) const {
    // Also compares fields the op does not use.
    return op == o.op && p[0] == o.p[0] && p[1] == o.p[1] && p[2] == o.p[2] && radius == o.radius &&
           start == o.start && end == o.end && clockwise == o.clockwise && center == o.center;
}

void Path::moveTo(Point p) {
    Element e = element(Op::Move);
    e.p[0] = p;
    elements_.push_back(e);
}

void Path::lineTo(Point p) {
    Element e = element(Op::Line);
    e.p[0] = p;
    elements_.push_back(e);
}

void Path::curveTo(Point c1, Point c2, Point end) {
    Element e = element(Op::Curve);
    e.p[0] = c1;
    e.p[1] = c2;
    e.p[2] = end;
    elements_.push_back(e);
}

void Path::arcToPoint(Point tangent1, Point tangent2, double radius) {
    Element e = element(Op::ArcToPoint);
    e.p[0] = tangent1;
    e.p[1] = tangent2;
    e.radius = radius;
    elements_.push_back(e);
}

void Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
    Element e = element(Op::Arc);
    e.center = center;
    e.radius = radius;
    e.start = startAngle;
    e.end = endAngle;
    e.clockwise = clockwise;
    elements_.push_back(e);
}

void Path::close() { elements_.push_back(element(Op::Close)); }

void Path::addRect(const Rect& r) {
    // Starts at the top-left corner and runs clockwise on screen (y down) back to it.
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    close();
}

void Path::addRoundedRect(const Rect& r, double radius) {
    double minX = r.minX(), midX = r.midX(), maxX = r.maxX();
    double minY = r.minY(), midY = r.midY(), maxY = r.maxY();
    // Starts mid-left. Each arcToPoint rounds one corner toward the midpoint of the next edge,
    // going clockwise.
    moveTo({minX, midY});
    arcToPoint({minX, minY}, {midX, minY}, radius);
    arcToPoint({maxX, minY}, {maxX, midY}, radius);
    arcToPoint({maxX, maxY}, {midX, maxY}, radius);
    arcToPoint({minX, maxY}, {minX, midY}, radius);
    close();
}

std::vector<Point> Path::points() const {
    std::vector<Point> out;
    for (const auto& e : elements_)
        if (e.op == Op::Move || e.op == Op::Line) out.push_back(e.p[0]);
    return out;
}

Path Path::withArcsResolved() const {
    Path out;
    // Tracks where the pen stands, because ArcToPoint is defined relative to it.
    Point current, subpathStart;
    for (const auto& e : elements_) {
        switch (e.op) {
        case Op::Move:
            current = subpathStart = e.p[0];
            break;
        case Op::Line:
            current = e.p[0];
            break;
        case Op::Curve:
            current = e.p[2];
            break;
        case Op::Arc:
            // An Arc leaves the pen at its end angle.
            current = pointOnCircle(e.center, e.radius, e.end);
            break;
        case Op::Close:
            current = subpathStart;
            break;
        case Op::ArcToPoint: {
            // The circle of the radius that touches both the line from the current
            // point to tangent1 and the line from tangent1 to tangent2.
            Point corner = e.p[0];
            double ux = current.x - corner.x, uy = current.y - corner.y;
            double vx = e.p[1].x - corner.x, vy = e.p[1].y - corner.y;
            double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
            // An ArcToPoint with nothing before it in the output only moves to its corner.
            if (out.empty()) {
                out.moveTo(corner);
                current = subpathStart = corner;
                continue;
            }
            // Draws a plain line to the corner when the radius is not positive, a leg has zero
            // length, or the two legs are nearly parallel (their cross product is tiny relative to
            // their lengths).
            if (e.radius <= 0 || lu == 0 || lv == 0 || std::fabs(ux * vy - uy * vx) < 1e-12 * lu * lv) {
                out.lineTo(corner);  // straight or degenerate corner: the arc shrinks to the corner
                current = corner;
                continue;
            }
            ux /= lu, uy /= lu, vx /= lv, vy /= lv;
            // half is half the angle between the legs. At a square corner it is π/4, which gives
            // toTangent = r and toCenter = r√2.
            double half = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0)) / 2;
            double toTangent = e.radius / std::tan(half);
            double toCenter = e.radius / std::sin(half);
            // The centre lies on the bisector, which is the sum of the two unit legs.
            double wx = ux + vx, wy = uy + vy, lw = std::hypot(wx, wy);
            Point center{corner.x + wx / lw * toCenter, corner.y + wy / lw * toCenter};
            Point t1{corner.x + ux * toTangent, corner.y + uy * toTangent};
            Point t2{corner.x + vx * toTangent, corner.y + vy * toTangent};
            double a0 = std::atan2(t1.y - center.y, t1.x - center.x);
            double a1 = std::atan2(t2.y - center.y, t2.x - center.x);
            out.lineTo(t1);
            // The arc turns whichever way gives the shorter signed sweep. Example: pen (0,10),
            // corner (0,0), tangent2 (10,0), r 2 give centre (2,2), a0 = π and a1 = -π/2.
            // remainder(-3π/2, 2π) = π/2 > 0, so the arc is clockwise.
            out.arc(center, e.radius, a0, a1, std::remainder(a1 - a0, 2 * M_PI) > 0);
            current = t2;
            // Skips the copy below, because the line and arc replace this element.
            continue;
        }
        }
        // Every op except ArcToPoint is copied unchanged.
        out.elements_.push_back(e);
    }
    return out;
}

Rect Path::boundingBox() const {
    Path resolved = withArcsResolved();
    // An empty path gives a default Rect.
    if (resolved.empty()) return {};
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](Point p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (const auto& e : resolved.elements_) {
        switch (e.op) {
        case Op::Move:
        case Op::Line:
            add(e.p[0]);
            break;
        case Op::Curve:  // the control points' hull holds the curve
            for (const auto& p : e.p) add(p);
            break;
        case Op::Arc: {
            add(pointOnCircle(e.center, e.radius, e.start));
            add(pointOnCircle(e.center, e.radius, e.end));
            double lo, hi;
            sweepRange(e, lo, hi);
            // Also adds each point at a multiple of π/2 inside the sweep, where the circle reaches
            // its extremes. For lo π/4 and hi 3π/4, only k = 1 qualifies, which adds the point at
            // π/2.
            for (double k = std::ceil(lo / M_PI_2); k * M_PI_2 <= hi; ++k)
                add(pointOnCircle(e.center, e.radius, k * M_PI_2));
            break;
        }
        // After resolving, no ArcToPoint is left, and Close adds no new point.
        case Op::ArcToPoint:
        case Op::Close:
            break;
        }
    }
    // A path that visits a single point gives a zero-size box at that point.
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Path::operator==(const Path& o) const { return elements_ == o.elements_; }

}  // namespace kit
