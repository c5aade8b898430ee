// Vector paths for the coverage rasterizer, and the shapes built from them.
// Pixel units, y grows downward. Angles are radians, 0 pointing up, growing
// clockwise: the point at angle a is (cx + r sin a, cy - r cos a).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace jsfx {

struct PathPoint {
    double x;
    double y;
    bool operator==(const PathPoint&) const = default;
};

// Closed polygons filled together; each polygon has an implicit closing edge.
// Kept flat so that one Path can be cleared and refilled without allocating.
class Path {
  public:
    void clear() {
        points_.clear();
        ends_.clear();
    }
    bool empty() const { return ends_.empty(); }
    size_t polygon_count() const { return ends_.size(); }
    std::span<const PathPoint> polygon(size_t k) const {
        const size_t begin = k == 0 ? 0 : ends_[k - 1];
        return {points_.data() + begin, ends_[k] - begin};
    }
    const std::vector<PathPoint>& points() const { return points_; }

    // Starts a new polygon; the points added next belong to it (a point added
    // to a path without polygons starts one).
    void begin_polygon() { ends_.push_back(points_.size()); }
    void add_point(double x, double y) {
        points_.push_back({x, y});
        if (ends_.empty()) {
            ends_.push_back(0);
        }
        ends_.back() = points_.size();
    }
    // Both act on the last polygon; they do nothing to an empty one.
    void drop_last_point();
    void reverse_last_polygon();

    bool operator==(const Path&) const = default;

  private:
    size_t last_begin() const { return ends_.size() > 1 ? ends_[ends_.size() - 2] : 0; }

    std::vector<PathPoint> points_;
    std::vector<size_t> ends_; // one past the last point of each polygon
};

// The builders append to `path`; clear it first for a fresh shape.

// Appends n + 1 points from angle a0 to a1 to the current polygon, n chosen so
// that no chord strays more than 0.02 pixel from the circle.
void arc_points(Path& path, double cx, double cy, double r, double a0, double a1);

void disc_path(Path& path, double cx, double cy, double r);
void ring_path(Path& path, double cx, double cy, double inner, double outer);
void arc_band_path(Path& path, double cx, double cy, double inner, double outer, double a0,
                   double a1);
void polygon_path(Path& path, std::span<const PathPoint> points);
// A rounded rectangle as one polygon, even when it is degenerate.
void rrect_polygon(Path& path, double x, double y, double w, double h, double r);
void rrect_path(Path& path, double x, double y, double w, double h, double r);
// A rounded frame of thickness t centred on the rectangle's outline.
void rrect_frame_path(Path& path, double x, double y, double w, double h, double r, double t);
// cap: 1 rounded, 2 square (extended by half the width), anything else butt.
void line_path(Path& path, double x1, double y1, double x2, double y2, double width, int cap);
// The polygon line_path makes with square caps, without a Path: four corners in its order.
std::array<PathPoint, 4> square_line_corners(double x1, double y1, double x2, double y2,
                                             double width);
// The region between a polyline (points already offset to pixel centres) and
// the horizontal line at baseline + 0.5, widened by extend at both ends.
void area_path(Path& path, std::span<const PathPoint> points, double baseline, double extend);

} // namespace jsfx
