// Geometry: points, sizes, rectangles and edge insets in points.
#pragma once

namespace korvanta::kit {

struct Point {
    double x = 0, y = 0;
    // Coordinates compare exactly, with no tolerance: an x computed as 0.1 + 0.2 does not equal
    // 0.3.
    bool operator==(const Point&) const = default;
};
struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
};
struct Rect {
    Point origin;
    Size size;
    // Declared because the four-number constructor below would otherwise suppress it; gives an
    // empty rectangle at the origin.
    Rect() = default;
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    // Left and top edges are inside, right and bottom are not: with x 10 and width 20, 10 is in
    // and 30 is out, so adjoining rectangles never share a point. Zero or negative sizes contain
    // nothing.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    bool operator==(const Rect&) const = default;
};
struct EdgeInsets {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

}  // namespace korvanta::kit
