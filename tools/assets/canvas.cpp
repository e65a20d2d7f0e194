// canvas.cpp - shapes, gradients and shading for the picture generator.
#include "tools/assets/canvas.h"

#include "tools/assets/detmath.h"

#include <algorithm>
#include <cmath>

// Paints shapes into a Canvas, which holds a colour in doubles and a role for each pixel, and
// converts the colours to bytes at the end. Disks, ellipses, lines and spheres measure each
// pixel's centre, turn the distance to the edge into a coverage from 0 to 1 and leave the mixing
// to Canvas::blend. Rectangles and gradients clip their loops and overwrite pixels directly.
// Colours are neither rounded nor limited to bytes before canvasBytes.
Rgb mixRgb(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scaleRgb(Rgb a, double f)
{
    return {a.r * f, a.g * f, a.b * f};
}

// The cast comes before the multiplication so that the product is formed in size_t, not int.
Canvas::Canvas(int w, int h, Rgb fill)
    : width(w), height(h), pixels(size_t(w) * h, fill), roles(size_t(w) * h, RoleFree)
{}

// Pixels off the canvas are ignored, so shapes may hang over its edge. An alpha of 0.25 moves a
// channel from 100 to 125 when c has 200.
void Canvas::blend(int x, int y, Rgb c, double alpha)
{
    if (!inside(x, y) || alpha <= 0.0)
        return;
    if (alpha > 1.0)
        alpha = 1.0;
    Rgb& p = at(x, y);
    p = mixRgb(p, c, alpha);
}

// Needs at least one stop, in ascending order of position. Before the first and after the last
// stop the colour stays constant.
Rgb sampleGradient(const GradientStops& stops, double t)
{
    if (t <= stops.front().first)
        return stops.front().second;
    for (size_t i = 1; i < stops.size(); i++) {
        if (t <= stops[i].first) {
            double span = stops[i].first - stops[i - 1].first;
            double u = span > 0 ? (t - stops[i - 1].first) / span : 1.0;
            // A quarter of the way gives 0.0625 * 2.5 = 0.156, and the middle stays 0.5.
            u = u * u * (3.0 - 2.0 * u);  // smooth step between stops
            return mixRgb(stops[i - 1].second, stops[i].second, u);
        }
    }
    return stops.back().second;
}

// x1 and y1 are excluded, so rectangles that share an edge value neither overlap nor leave a gap.
// Reversed or empty ranges paint nothing.
void fillRect(Canvas& c, int x0, int y0, int x1, int y1, Rgb colour)
{
    for (int y = std::max(0, y0); y < std::min(c.height, y1); y++)
        for (int x = std::max(0, x0); x < std::min(c.width, x1); x++)
            c.at(x, y) = colour;
}

void verticalGradient(Canvas& c, int x0, int y0, int x1, int y1, const GradientStops& stops)
{
    for (int y = std::max(0, y0); y < std::min(c.height, y1); y++) {
        // Measured from the unclipped y0 to y1, so a gradient partly off the canvas keeps its
        // slope. Four rows sample at 0.125, 0.375, 0.625 and 0.875.
        Rgb colour = sampleGradient(stops, (double(y - y0) + 0.5) / double(y1 - y0));
        for (int x = std::max(0, x0); x < std::min(c.width, x1); x++)
            c.at(x, y) = colour;
    }
}

void markRole(Canvas& c, int x0, int y0, int x1, int y1, PixelRole role)
{
    for (int y = std::max(0, y0); y < std::min(c.height, y1); y++)
        for (int x = std::max(0, x0); x < std::min(c.width, x1); x++)
            c.setRole(x, y, role);
}

// Sets both the colour and the role, since fillRect leaves roles alone and markRole leaves colours
// alone.
void transparentRect(Canvas& c, int x0, int y0, int x1, int y1)
{
    fillRect(c, x0, y0, x1, y1, PureWhite);
    markRole(c, x0, y0, x1, y1, RoleTransparent);
}

static double clamp01(double v)
{
    return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v;
}

void fillDisk(Canvas& c, double cx, double cy, double radius, Rgb colour, bool hard)
{
    // One pixel of margin makes room for the soft edge, which reaches half a pixel beyond the
    // radius.
    int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            // With radius 10, a distance of 9.5 gives 1, 10 gives 0.5 and 10.5 gives 0.
            double cover = hard ? (d <= radius ? 1.0 : 0.0) : clamp01(radius - d + 0.5);
            c.blend(x, y, colour, cover);
        }
}

void fillEllipse(Canvas& c, double cx, double cy, double rx, double ry, Rgb colour, double alpha)
{
    int x0 = int(std::floor(cx - rx - 1)), x1 = int(std::ceil(cx + rx + 1));
    int y0 = int(std::floor(cy - ry - 1)), y1 = int(std::ceil(cy + ry + 1));
    double minR = std::min(rx, ry);
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            // An approximate distance in pixels, exact along the shorter axis. With rx 20 and ry
            // 10, one pixel beyond the long end counts as 0.5, so the edge is softer there. Both
            // radii must be above zero.
            double d = (std::sqrt(dx * dx + dy * dy) - 1.0) * minR;
            c.blend(x, y, colour, alpha * clamp01(0.5 - d));
        }
}

// Even-odd rule: each edge crossed to the right of the point flips the answer, so doubly enclosed
// areas of a self-crossing outline are outside.
static bool insidePolygon(const std::vector<std::pair<double, double>>& p, double x, double y)
{
    bool in = false;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
        // True only when the edge's ends lie on different sides of y. This skips horizontal edges,
        // which would divide by zero below, and counts a shared corner once.
        if ((p[i].second > y) != (p[j].second > y)) {
            double xi = p[j].first + (y - p[j].second) * (p[i].first - p[j].first) / (p[i].second - p[j].second);
            if (x < xi)
                in = !in;
        }
    }
    return in;
}

void fillPolygon(Canvas& c, const std::vector<std::pair<double, double>>& points, Rgb colour, double alpha)
{
    // With no points these limits stay reversed and the loops below do not run.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (auto& p : points) {
        minX = std::min(minX, p.first);
        maxX = std::max(maxX, p.first);
        minY = std::min(minY, p.second);
        maxY = std::max(maxY, p.second);
    }
    for (int y = std::max(0, int(std::floor(minY))); y <= std::min(c.height - 1, int(std::ceil(maxY))); y++)
        for (int x = std::max(0, int(std::floor(minX))); x <= std::min(c.width - 1, int(std::ceil(maxX))); x++) {
            int hits = 0;
            // Tests 16 positions in the pixel, at 0.125, 0.375, 0.625 and 0.875 each way; 8 hits
            // blend with half of alpha.
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++)
                    if (insidePolygon(points, x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0))
                        hits++;
            if (hits)
                c.blend(x, y, colour, alpha * hits / 16.0);
        }
}

void drawLine(Canvas& c, double x0, double y0, double x1, double y1, double width, Rgb colour, double alpha)
{
    double half = width / 2.0;
    int bx0 = int(std::floor(std::min(x0, x1) - half - 1)), bx1 = int(std::ceil(std::max(x0, x1) + half + 1));
    int by0 = int(std::floor(std::min(y0, y1) - half - 1)), by1 = int(std::ceil(std::max(y0, y1) + half + 1));
    double vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
    for (int y = by0; y <= by1; y++)
        for (int x = bx0; x <= bx1; x++) {
            double px = x + 0.5 - x0, py = y + 0.5 - y0;
            // Position of the nearest point along the line, 0 at the start and 1 at the end.
            // Clamping it gives round ends, and a line of length zero becomes a dot.
            double t = len2 > 0 ? (px * vx + py * vy) / len2 : 0.0;
            t = clamp01(t);
            double dx = px - t * vx, dy = py - t * vy;
            double d = std::sqrt(dx * dx + dy * dy);
            c.blend(x, y, colour, alpha * clamp01(half - d + 0.5));
        }
}

void shadeSphere(Canvas& c, double cx, double cy, double radius, Rgb base, bool hard, PixelRole role)
{
    // Light from the upper left and slightly in front.
    const double lx = -0.5, ly = -0.6, lz = 0.62;
    int x0 = int(std::floor(cx - radius - 1)), x1 = int(std::ceil(cx + radius + 1));
    int y0 = int(std::floor(cy - radius - 1)), y1 = int(std::ceil(cy + radius + 1));
    for (int y = y0; y <= y1; y++)
        for (int x = x0; x <= x1; x++) {
            if (!c.inside(x, y))
                continue;
            double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            double r2 = dx * dx + dy * dy;
            double d = std::sqrt(r2) * radius;
            double cover = hard ? (d <= radius ? 1.0 : 0.0) : clamp01(radius - d + 0.5);
            if (cover <= 0.0)
                continue;
            // Height of the unit sphere above this pixel. Soft edge pixels lie slightly outside
            // the radius, so r2 is capped to keep the root real.
            double nz = std::sqrt(std::max(0.0, 1.0 - std::min(r2, 1.0)));
            double diffuse = std::max(0.0, dx * lx + dy * ly + nz * lz);
            // Reflection of the light about the normal, against the view (0, 0, 1).
            double rz = 2.0 * diffuse * nz - lz;
            double specular = std::max(0.0, rz);
            // Each pass squares: 2, 4, 8, 16, 32. A value of 0.9 falls to about 0.03, which keeps
            // the highlight small.
            for (int i = 0; i < 5; i++)
                specular = specular * specular;  // to the 32nd power
            // The side turned away from the light keeps 22 percent of the base colour.
            double shade = 0.22 + 0.78 * diffuse;
            Rgb col = {base.r * shade + 200.0 * specular, base.g * shade + 200.0 * specular,
                       base.b * shade + 200.0 * specular};
            // Keep highlights off pure white so that a figure never keys out.
            col.r = std::min(col.r, 220.0);
            col.g = std::min(col.g, 220.0);
            col.b = std::min(col.b, 220.0);
            c.blend(x, y, col, cover);
            // Only fully covered pixels take the role; those on the soft edge keep the one they
            // had.
            if (role != RoleFree && cover >= 1.0)
                c.setRole(x, y, role);
        }
}

// The rectangle is the opening; the frame lies outside it, t pixels wide, drawn from the outermost
// ring inwards. With x0 = 10 and t = 3 the left edges are 7, 8 and 9.
void bevelFrame(Canvas& c, int x0, int y0, int x1, int y1, int t, Rgb light, Rgb dark)
{
    for (int i = 0; i < t; i++) {
        // Runs from 0 on the outer ring to 1 on the inner one; the inner choice avoids dividing by
        // zero when t is 1.
        double f = double(i) / double(t > 1 ? t - 1 : 1);
        Rgb top = mixRgb(light, dark, f * 0.5);
        Rgb bottom = mixRgb(dark, light, f * 0.3);
        int ox0 = x0 - t + i, oy0 = y0 - t + i, ox1 = x1 + t - i, oy1 = y1 + t - i;
        fillRect(c, ox0, oy0, ox1, oy0 + 1, top);
        fillRect(c, ox0, oy0, ox0 + 1, oy1, top);
        // Painted after the light sides, so the top right and bottom left corners come out dark.
        fillRect(c, ox0, oy1 - 1, ox1, oy1, bottom);
        fillRect(c, ox1 - 1, oy0, ox1, oy1, bottom);
    }
}

void starField(Canvas& c, int x0, int y0, int x1, int y1, int count, uint64_t seed, double brightness)
{
    // Each star takes five numbers in a fixed order. Adding, dropping or reordering a draw changes
    // the stars that follow for the same seed.
    DetRandom r(seed);
    for (int i = 0; i < count; i++) {
        int x = x0 + int(r.uniform() * (x1 - x0));
        int y = y0 + int(r.uniform() * (y1 - y0));
        double b = brightness * (0.25 + 0.75 * r.uniform());
        bool big = r.uniform() < 0.1;
        Rgb tint = r.uniform() < 0.5 ? Rgb{210, 225, 255} : Rgb{255, 235, 210};
        c.blend(x, y, tint, b);
        if (big) {
            // The arms of a big star may reach outside the given rectangle; blend clips them only
            // at the canvas edge.
            c.blend(x - 1, y, tint, b * 0.45);
            c.blend(x + 1, y, tint, b * 0.45);
            c.blend(x, y - 1, tint, b * 0.45);
            c.blend(x, y + 1, tint, b * 0.45);
        }
    }
}

std::vector<uint8_t> canvasBytes(const Canvas& c)
{
    std::vector<uint8_t> out(size_t(c.width) * c.height * 3);
    size_t i = 0;
    for (const Rgb& p : c.pixels) {
        const double v[3] = {p.r, p.g, p.b};
        for (double x : v) {
            // Rounds halves up, so 127.5 becomes 128. The limits are applied while the value is
            // still a double, because converting one outside the byte range is undefined.
            double q = std::floor(x + 0.5);
            out[i++] = uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
        }
    }
    return out;
}
