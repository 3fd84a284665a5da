/*
 * Implements the rectangle tests and set operations, the text forms and the transform arithmetic
 * declared with these types. Rectangle tests go through minX/maxX, so a negative width or height
 * extends the other way. Transforms compose as row vectors, so each translated, rotated or scaled
 * variant puts its new step before the existing transform.
 */
#include "kit/foundation/Geometry.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <initializer_list>
#include <ostream>
#include <string_view>

namespace kit {

bool Rect::contains(const Rect& r) const {
    return r.minX() >= minX() && r.maxX() <= maxX() && r.minY() >= minY() && r.maxY() <= maxY();
}

// Touching edges do not count: for {0,0,10,10} and {10,0,5,5}, 10 < 10 fails, so they do not
// intersect and intersection gives the zero rect.
bool Rect::intersects(const Rect& r) const {
    return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() && r.minY() < maxY() &&
           minY() < r.maxY();
}

Rect Rect::intersection(const Rect& r) const {
    if (!intersects(r)) return {};
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::unionWith(const Rect& r) const {
    // An empty rect adds nothing, even when its origin lies far away.
    if (isEmpty()) return r;
    if (r.isEmpty()) return *this;
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

// Two decimals, then trailing zeros and a bare point removed: 1.50 becomes 1.5, 3.00 becomes 3,
// and -0.001 prints as -0.00, then -0, which becomes 0.
static std::string num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string Rect::toString() const {
    return "(" + num(x()) + ", " + num(y()) + ", " + num(width()) + ", " + num(height()) + ")";
}

AffineTransform AffineTransform::rotation(double r) {
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}
AffineTransform AffineTransform::scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
AffineTransform AffineTransform::translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

// The matrix product of this and t: for translation(1,0).concat(scale(2,2)), tx = 1*2 = 2, so the
// point is moved, then scaled.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}
AffineTransform AffineTransform::translated(double x, double y) const { return translation(x, y).concat(*this); }
AffineTransform AffineTransform::rotated(double r) const { return rotation(r).concat(*this); }
AffineTransform AffineTransform::scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }

AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    // A singular matrix has no inverse and comes back unchanged.
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

// All four corners are mapped because a rotation can make any of them the extreme one; rotating
// {0,0,10,10} by 45 degrees gives about {-7.07, 0, 14.14, 14.14}.
Rect AffineTransform::apply(const Rect& r) const {
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

namespace {

std::ostream& writeNumbers(std::ostream& out, std::initializer_list<double> numbers) {
    out << '{';
    const char* separator = "";
    for (double n : numbers) {
        char buf[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so 0.1 stays 0.1 and 260 stays 260.
        auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
        out << separator << std::string_view(buf, size_t(end - buf));
        separator = ", ";
    }
    return out << '}';
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Point& p) { return writeNumbers(out, {p.x, p.y}); }
std::ostream& operator<<(std::ostream& out, const Size& s) { return writeNumbers(out, {s.width, s.height}); }
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return writeNumbers(out, {r.x(), r.y(), r.width(), r.height()});
}
std::ostream& operator<<(std::ostream& out, const EdgeInsets& e) {
    return writeNumbers(out, {e.top, e.left, e.bottom, e.right});
}
std::ostream& operator<<(std::ostream& out, const AffineTransform& t) {
    return writeNumbers(out, {t.a, t.b, t.c, t.d, t.tx, t.ty});
}

}  // namespace kit
