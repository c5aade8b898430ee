// The raster library: pixel access, shapes, gradients, blits and the built-in 8 x 8 face,
// all drawing into 32-bit bitmaps with a colour, an opacity and a blend mode (blend.h).
//
// Common rules:
// - Every operation clips to the bitmap: nothing is read or written outside it, whatever the
//   coordinates (huge, negative, NaN or infinite floats included).
// - alpha is the opacity of the call (opacity_weight in blend.h: NaN or <= 0 draws nothing,
//   >= 1 is opaque). mode is a blend mode; the blit flags count only for blits.
// - Integer coordinates name pixels. Float shape coordinates (circles, arcs, rounded
//   rectangles) name pixels the same way: cx = 10 is the centre of column 10. Blit
//   rectangles are areas instead: pixel i spans [i, i + 1), so (0, 0, w, h) is a whole bitmap.
#pragma once

#include "gfx/bitmap.h"
#include "gfx/blend.h"

namespace jsfx::raster {

// Pixels.
void put_pixel(Bitmap& bmp, int x, int y, Pixel colour, float alpha, int mode);
Pixel get_pixel(const Bitmap& bmp, int x, int y); // 0 outside the bitmap

// Rectangles: fill_rect fills w x h pixels from (x, y); draw_rect draws a one-pixel frame
// whose corners are (x, y) and (x + w, y + h) (pass w - 1, h - 1 for a w x h frame).
void fill_rect(Bitmap& bmp, int x, int y, int w, int h, Pixel colour, float alpha, int mode);
void draw_rect(Bitmap& bmp, int x, int y, int w, int h, Pixel colour, float alpha, int mode);

// Moves the end points of a segment inside [xlo, xhi) x [ylo, yhi) along the segment;
// false, with the points unchanged, when no part of it lies inside.
bool clip_line(int* x1, int* y1, int* x2, int* y2, int xlo, int ylo, int xhi, int yhi);

// A one-pixel line including both end points: per step along the longer axis the pixel
// nearest the exact line (Bresenham's choice), or with antialiasing the two nearest sharing
// the weight (Wu's line). The part inside the bitmap keeps the exact slope of the whole line.
void line(Bitmap& bmp, int x1, int y1, int x2, int y2, Pixel colour, float alpha, int mode,
          bool antialias);

// Circles about (cx, cy): cx = 10 is the centre of column 10. Without antialiasing the
// centre is rounded to a whole pixel and the outline is the thin midpoint circle.
// The outline lies at distance r from the centre; the filled disc reaches r + 0.5, so it
// covers its own outline (area about pi (r + 0.5)^2).
void fill_circle(Bitmap& bmp, float cx, float cy, float r, Pixel colour, float alpha, int mode,
                 bool antialias);
void circle(Bitmap& bmp, float cx, float cy, float r, Pixel colour, float alpha, int mode,
            bool antialias);
// Part of the circle outline from angle a1 to a2 (radians, 0 pointing up, growing
// clockwise); a span of a full turn or more draws the whole circle.
void arc(Bitmap& bmp, float cx, float cy, float r, float a1, float a2, Pixel colour, float alpha,
         int mode, bool antialias);
// Outline of the rectangle with corners (x, y) and (x + w, y + h) (like draw_rect) with
// quarter-circle corners of the given radius (limited to half the shorter side). Without
// antialiasing the corners are rounded to whole pixels.
void round_rect(Bitmap& bmp, float x, float y, float w, float h, int radius, Pixel colour,
                float alpha, int mode, bool antialias);

// Filled polygons: a pixel is filled when its centre (the vertex coordinates name pixel
// centres) lies inside the polygon or on an edge; each pixel is blended once.
void fill_triangle(Bitmap& bmp, int x1, int y1, int x2, int y2, int x3, int y3, Pixel colour,
                   float alpha, int mode);
void fill_convex_polygon(Bitmap& bmp, const int* xs, const int* ys, int n, Pixel colour,
                         float alpha, int mode);

// Fills w x h pixels from (x, y) with colour (r, g, b, a) + column * d?dx + row * d?dy,
// channels 0..1 (clamped); the pixel's a is both its alpha byte and its opacity.
void grad_rect(Bitmap& bmp, int x, int y, int w, int h, float r, float g, float b, float a,
               float drdx, float dgdx, float dbdx, float dadx, float drdy, float dgdy, float dbdy,
               float dady, int mode);

// Copies the source rectangle (sx, sy, sw, sh), in float pixels, onto the destination
// rectangle (dx, dy, dw, dh). mode: blend mode | kBlitFilterBilinear | kBlitUseAlpha.
// A negative dw or dh mirrors the picture about that axis.
void scaled_blit(Bitmap& dest, const Bitmap& src, int dx, int dy, int dw, int dh, float sx,
                 float sy, float sw, float sh, float alpha, int mode);
// As scaled_blit, rotated by angle (radians, clockwise on screen) about the centre of the
// destination rectangle shifted by (rot_x_offset, rot_y_offset). The rotated picture may
// leave the destination rectangle. clip_to_source: sample only inside the source rectangle
// (else the whole source bitmap shows where the rotation reaches beyond the rectangle).
void rotated_blit(Bitmap& dest, const Bitmap& src, int dx, int dy, int dw, int dh, float sx,
                  float sy, float sw, float sh, float angle, bool clip_to_source, float alpha,
                  int mode, float rot_x_offset, float rot_y_offset);

// One character of the built-in 8 x 8 face with its top left corner at (x, y).
void draw_char(Bitmap& bmp, int x, int y, char c, Pixel colour, float alpha, int mode);

} // namespace jsfx::raster
