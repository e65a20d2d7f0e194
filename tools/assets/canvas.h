// canvas.h - the drawing surface of the picture generator.
//
// A canvas holds real-valued RGB pixels (0-255 per channel) and, per pixel,
// the role the picture gives it in the show: free, transparent (must decode
// to pure white, 0xFFFF, because a keyed copy lets what lies behind show
// through) or lettering (must never decode to pure white). The shapes are
// drawn with analytic or supersampled edge coverage; `hard` shapes have
// one-pixel-exact edges for the keyed areas, where a soft edge would leave a
// pale fringe over whatever shows through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct Rgb {
    double r, g, b;
};

Rgb mixRgb(Rgb a, Rgb b, double t);
Rgb scaleRgb(Rgb a, double f);

constexpr Rgb PureWhite = {255.0, 255.0, 255.0};

enum PixelRole : uint8_t { RoleFree = 0, RoleTransparent = 1, RoleLettering = 2 };

struct Canvas {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    std::vector<uint8_t> roles;

    Canvas(int w, int h, Rgb fill);
    Rgb& at(int x, int y) { return pixels[size_t(y) * width + x]; }
    const Rgb& at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // Covers the pixel by `alpha` (0-1) with the colour.
    void blend(int x, int y, Rgb c, double alpha);
    void setRole(int x, int y, PixelRole role) { roles[size_t(y) * width + x] = role; }
    PixelRole role(int x, int y) const { return PixelRole(roles[size_t(y) * width + x]); }
};

using GradientStops = std::vector<std::pair<double, Rgb>>;  // position 0-1, colour
Rgb sampleGradient(const GradientStops& stops, double t);

// Rectangles are given by their first and one-past-last columns and rows.
void fillRect(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour);
void verticalGradient(Canvas& c, int x0, int y0, int x1, int y1, const GradientStops& stops);
// Paints pure white and marks it transparent.
void transparentRect(Canvas& c, int x0, int y0, int x1, int y1);
void markRole(Canvas& c, int x0, int y0, int x1, int y1, PixelRole role);

void fillDisk(Canvas& c, double cx, double cy, double radius, Rgb colour, bool hard = false);
void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgb colour, double alpha = 1.0);
void fillPolygon(Canvas& c, const std::vector<std::pair<double, double>>& points, Rgb colour, double alpha = 1.0);
void drawLine(Canvas& c, double x0, double y0, double x1, double y1, double width, Rgb colour, double alpha = 1.0);
// A lit sphere: diffuse and specular light from the upper left.
void shadeSphere(Canvas& c, double cx, double cy, double radius, Rgb base, bool hard = false,
                 PixelRole role = RoleFree);
// A bevelled frame of the given thickness just outside the rectangle.
void bevelFrame(Canvas& c, int x0, int y0, int x1, int y1, int thickness, Rgb light, Rgb dark);
// Seeded stars over a rectangle.
void starField(Canvas& c, int x0, int y0, int x1, int y1, int count, uint64_t seed, double brightness);

// 8-bit RGB, row after row, rounded and clamped.
std::vector<uint8_t> canvasBytes(const Canvas& c);
