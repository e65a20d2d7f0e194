// pictures.cpp - draws the fifteen pictures of the show.
//
// One palette runs through the show: night blues, the orange of the loading
// bar and the checkerboard, the peach of the swirl and the ring tube, and
// the light blue of the sphere tube. Keyed areas (the overlay strip of the
// opening pictures, the title strip, the left half of the scroller's
// picture) are pure white with lettering or a figure drawn with hard edges,
// marked as lettering so the generator can check that none of it keys out.
#include "tools/assets/pictures.h"

#include "tools/assets/detmath.h"
#include "tools/assets/font.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Paints each picture on its own canvas from back to front, so later calls cover earlier ones and
// their order matters. The picture functions return the canvas together with its name and keyed
// areas, sharing the text styles, ridge, sun and glow helpers. makePictures gathers them and then
// runs markKeyedRoles, which has to come last because it judges the finished colours. Random
// details come from fixed seeds, so changing the number of random draws alters everything drawn
// later from the same generator.
const Rgb Navy = {12, 14, 40};
const Rgb Orange = {248, 152, 8};
const Rgb Peach = {255, 155, 115};
const Rgb LightBlue = {140, 191, 255};

// The shadow is translucent (alpha 0.55), so this style belongs outside the keyed areas, where a
// blend with white would leave pale pixels; inside them keyedStyle is used.
TextStyle titleStyle()
{
    TextStyle s;
    s.scale = 8;
    s.smooth = 2;
    s.top = {255, 222, 130};
    s.bottom = {236, 92, 24};
    s.bevel = 0.22;
    s.outline = 2;
    s.outlineColour = {18, 10, 36};
    s.shadowX = 5;
    s.shadowY = 5;
    s.shadowAlpha = 0.55;
    return s;
}

TextStyle smallStyle(Rgb top, Rgb bottom, int scale)
{
    TextStyle s;
    s.scale = scale;
    // Even scales get smooth 1 and odd ones 0: labels at scale 2 have it on, the scale 3 names of
    // the end pictures have it off.
    s.smooth = scale % 2 == 0 ? 1 : 0;
    s.top = top;
    s.bottom = bottom;
    s.bevel = 0.15;
    s.outline = 1;
    s.outlineColour = {6, 6, 18};
    s.shadowX = 2;
    s.shadowY = 2;
    s.shadowAlpha = 0.5;
    return s;
}

// Lettering for the keyed strips: solid outline and solid shadow, nothing
// translucent that could turn into a pale fringe.
TextStyle keyedStyle(Rgb top, Rgb bottom, int scale, int smooth)
{
    TextStyle s;
    s.scale = scale;
    s.smooth = smooth;
    s.top = top;
    s.bottom = bottom;
    s.bevel = 0.2;
    s.outline = 2;
    s.outlineColour = {16, 14, 40};
    s.shadowX = 2;
    s.shadowY = 2;
    s.shadowColour = {16, 14, 40};
    s.shadowAlpha = 1.0;
    s.markLettering = true;
    return s;
}

// A horizon line made of a few sines: a ridge of hills or mountains.
double ridge(double x, double base, const double (*waves)[3], int count)
{
    // Rows count downwards, so a smaller result is a higher hill. Each wave holds amplitude in
    // pixels, radians per pixel and phase: {34, 0.011, 1.0} swings 34 rows either way and repeats
    // about every 571 columns.
    double y = base;
    for (int i = 0; i < count; i++)
        y = y + waves[i][0] * detSin(x * waves[i][1] + waves[i][2]);
    return y;
}

// Paints each column from the ridge down to yEnd, so ranges have to be drawn from far to near,
// each covering the foot of the one before. The colour runs from top to bottom over depth rows and
// then stays at bottom.
void fillBelowRidge(Canvas& c, double base, const double (*waves)[3], int count, Rgb top, Rgb bottom, double depth,
                    int yEnd)
{
    for (int x = 0; x < c.width; x++) {
        double h = ridge(x + 0.5, base, waves, count);
        for (int y = std::max(0, int(std::floor(h))); y < std::min(yEnd, c.height); y++) {
            // The first row is covered only in part, which smooths the ridge line. With h = 100.3,
            // row 100 gets 101 - 100.3 = 0.7 and row 101 is capped at 1. In row 100 the gradient
            // position is slightly negative, hence the clamp to 0 below.
            double cover = std::min(1.0, double(y) + 1.0 - h);
            double t = std::min(1.0, (double(y) - h) / depth);
            c.blend(x, y, mixRgb(top, bottom, t < 0 ? 0 : t), cover);
        }
    }
}

// A retro sun: a vertical gradient disk whose lower half is cut by
// horizontal gaps that widen towards the bottom.
void stripedSun(Canvas& c, double cx, double cy, double r, Rgb top, Rgb bottom)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); y++) {
        double rel = (y + 0.5 - (cy - r)) / (2.0 * r);
        Rgb col = mixRgb(top, bottom, rel < 0 ? 0 : rel > 1 ? 1 : rel);
        // The cuts start 0.4 r above the centre and repeat every 0.22 r, each period opening with
        // its gap. For r = 78 the period is 17.16 rows, and the gap grows from 1 row at the first
        // cut towards 1 + 109.2 * 0.07 = 8.6 at the bottom edge.
        double below = y + 0.5 - (cy - r * 0.4);
        if (below > 0) {
            double band = std::fmod(below, r * 0.22);
            double gap = 1.0 + below / r * r * 0.07;
            if (band < gap)
                continue;
        }
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); x++) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::sqrt(dx * dx + dy * dy);
            // A one-pixel ramp smooths the rim: a pixel centre exactly on the radius gets 0.5, one
            // half a pixel further in gets 1, and one half a pixel further out gets nothing.
            double cover = r - d + 0.5;
            if (cover > 0)
                c.blend(x, y, col, cover > 1 ? 1 : cover);
        }
    }
}

// The lit part of a disk: inside the disk (cx, cy, r), outside the shadow
// disk (sx, sy, sr). The shadowed part is left as it is, so the sky and its
// glow go on behind it. Edges are covered by 4x4 subsamples.
void crescent(Canvas& c, double cx, double cy, double r, double sx, double sy, double sr, Rgb colour)
{
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); y++)
        for (int x = int(cx - r - 1); x <= int(cx + r + 1); x++) {
            // Counts the subsamples that are lit; s % 4 picks the column and s / 4 the row, at
            // offsets 0.125, 0.375, 0.625 and 0.875. Four lit samples of the sixteen blend the
            // colour at 0.25.
            int lit = 0;
            for (int s = 0; s < 16; s++) {
                double px = x + (s % 4 + 0.5) / 4.0, py = y + (s / 4 + 0.5) / 4.0;
                bool inDisk = (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
                bool inShadow = (px - sx) * (px - sx) + (py - sy) * (py - sy) <= sr * sr;
                if (inDisk && !inShadow)
                    lit++;
            }
            if (lit && c.inside(x, y))
                c.blend(x, y, colour, lit / 16.0);
        }
}

// The blend falls with the square of the distance left to the rim: full strength at the centre, a
// quarter of it halfway out, zero at r. The loops are clipped to the canvas, so a glow may hang
// over an edge. It tints whatever is already there, so it has to follow the background.
void glow(Canvas& c, double cx, double cy, double r, Rgb colour, double strength)
{
    for (int y = std::max(0, int(cy - r)); y < std::min(c.height, int(cy + r)); y++)
        for (int x = std::max(0, int(cx - r)); x < std::min(c.width, int(cx + r)); x++) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::sqrt(dx * dx + dy * dy) / r;
            if (d < 1.0)
                c.blend(x, y, colour, strength * (1.0 - d) * (1.0 - d));
        }
}

// --- the opening pictures -------------------------------------------------

// The swirl window and its white mat, framed; the overlay strip is keyed.
const KeyedArea OverlayStrip = {300, 253, 555, 289};

// Covers the scene between (296, 112) and (624, 328), so the scene must be drawn first and the
// strip's text or figure afterwards. The strip is cleared last, leaving it pure white whatever the
// mat and frame did.
void windowFrame(Canvas& c, Rgb light, Rgb dark)
{
    fillRect(c, 296, 112, 624, 328, PureWhite);
    bevelFrame(c, 296, 112, 624, 328, 8, light, dark);
    transparentRect(c, OverlayStrip.x0, OverlayStrip.y0, OverlayStrip.x1, OverlayStrip.y1);
}

void stripText(Canvas& c, const std::string& text, Rgb top, Rgb bottom)
{
    TextStyle s = keyedStyle(top, bottom, 4, 1);
    // Centres the text in the strip's 36 rows and then lifts it by one. The horizontal centre uses
    // integer division: (300 + 555) / 2 gives column 427.
    int y = OverlayStrip.y0 + (OverlayStrip.y1 - OverlayStrip.y0 - textHeight(s)) / 2 - 1;
    drawTextCentred(c, (OverlayStrip.x0 + OverlayStrip.x1) / 2, y, text, s);
}

// Used by both makePictures and makeSunsetPicture. It leaves the final roles of the strip to them,
// since markKeyedRoles can run only once the frame and the text are in place.
Picture sunsetPicture()
{
    Picture p{"image1.jpg", Canvas(640, 480, Navy), {OverlayStrip}};
    Canvas& c = p.canvas;
    const int horizon = 262;
    verticalGradient(c, 0, 0, 640, horizon,
                     {{0.0, {18, 10, 48}}, {0.5, {110, 36, 104}}, {0.85, {240, 110, 70}}, {1.0, {255, 186, 112}}});
    starField(c, 0, 0, 640, 150, 160, 101, 0.8);
    glow(c, 140, 250, 190, {255, 150, 90}, 0.35);
    stripedSun(c, 140, 232, 78, {255, 236, 130}, {250, 84, 70});
    verticalGradient(c, 0, horizon, 640, 480, {{0.0, {90, 40, 100}}, {0.4, {40, 20, 70}}, {1.0, {8, 8, 30}}});
    // The sun's reflection: short shimmering strokes under it.
    DetRandom r(7);
    // Strokes get shorter, fainter and closer to the middle with distance from the horizon: depth
    // runs from 2 / 118 at row 264 to 116 / 118 at row 378, so the spread shrinks from about 69 to
    // 36 pixels either side of column 140. Each stroke takes two random numbers, first its
    // position and then its length.
    for (int y = horizon + 2; y < 380; y += 3) {
        double depth = double(y - horizon) / 118.0;
        double half = 70.0 * (1.0 - depth * 0.5);
        for (int k = 0; k < 5; k++) {
            double x = 140 + r.bipolar() * half;
            double len = 6 + r.uniform() * 26 * (1.0 - depth * 0.5);
            drawLine(c, x - len / 2, y, x + len / 2, y, 1.4, mixRgb({255, 200, 110}, {240, 90, 90}, depth),
                     0.75 * (1.0 - depth * 0.7));
        }
    }
    // Distant islands and a few birds.
    const double isle[3][3] = {{6, 0.05, 0.3}, {4, 0.11, 1.0}, {2, 0.23, 2.0}};
    // Islands exist only in columns 21-109 and 431-599. The ridge moves up to 12 rows around row
    // 258; where it dips below the horizon the inner loop is empty and the water shows through,
    // which breaks up the outline.
    for (int x = 0; x < 640; x++) {
        double h = ridge(x, horizon - 4, isle, 3);
        bool island = (x > 20 && x < 110) || (x > 430 && x < 600);
        if (!island)
            continue;
        for (int y = int(h); y < horizon + 1; y++)
            c.blend(x, y, {40, 14, 50}, 1.0);
    }
    // Each bird is its body's column and row and the reach of a wing. {60, 150, 7} becomes two
    // strokes that meet at (60, 150) and rise to (53, 146.5) and (67, 146.5).
    const double birds[4][3] = {{60, 150, 7}, {84, 140, 5}, {230, 170, 6}, {250, 160, 4}};
    for (auto& b : birds) {
        drawLine(c, b[0] - b[2], b[1] - b[2] * 0.5, b[0], b[1], 1.5, {30, 10, 40});
        drawLine(c, b[0], b[1], b[0] + b[2], b[1] - b[2] * 0.5, 1.5, {30, 10, 40});
    }
    windowFrame(c, {255, 190, 130}, {110, 40, 90});
    stripText(c, "ORVANTH", {250, 150, 40}, {200, 50, 40});
    return p;
}

// The ranges are painted from far to near, with snow and haze between the far and the middle one.
// Moving either later would lay it over the nearer, darker hills.
Picture mountainPicture()
{
    Picture p{"image2.jpg", Canvas(640, 480, Navy), {OverlayStrip}};
    Canvas& c = p.canvas;
    const GradientStops sky = {
        {0.0, {4, 6, 22}}, {0.45, {22, 32, 84}}, {0.62, {70, 84, 150}}, {1.0, {20, 24, 60}}};
    verticalGradient(c, 0, 0, 640, 480, sky);
    starField(c, 0, 0, 640, 260, 320, 202, 0.9);
    glow(c, 96, 150, 120, {150, 170, 255}, 0.3);
    // The shadow disk is shifted to the right and up, so the lit part lies at the lower left. At
    // its widest it is about 30 + 16.1 - 27 = 19 pixels thick.
    crescent(c, 96, 150, 30, 110, 142, 27, {240, 238, 220});
    const double far[4][3] = {{34, 0.011, 1.0}, {22, 0.027, 2.2}, {9, 0.071, 0.4}, {4, 0.19, 1.3}};
    const double mid[4][3] = {{28, 0.009, 3.1}, {16, 0.033, 0.7}, {7, 0.083, 2.9}, {3, 0.21, 0.2}};
    const double nearRidge[3][3] = {{20, 0.006, 0.5}, {10, 0.041, 1.9}, {4, 0.13, 0.8}};
    fillBelowRidge(c, 250, far, 4, {120, 130, 200}, {50, 58, 120}, 60, 480);
    // Snow on the high parts of the far range.
    for (int x = 0; x < 640; x++) {
        // Uses the same waves, base and x + 0.5 as the fill above, so the snow sits exactly on the
        // ridge line; change them together. Only peaks above row 236 get any. It fades out over
        // nine rows downwards and over the last ten rows of height: a peak at 231 starts at 0.8 *
        // 0.5 = 0.4.
        double h = ridge(x + 0.5, 250, far, 4);
        if (h > 236)
            continue;
        for (int y = int(h); y < int(h) + 9; y++)
            c.blend(x, y, {226, 232, 255}, 0.8 * (1.0 - (y - h) / 9.0) * std::min(1.0, (236 - h) / 10.0));
    }
    // A haze band with a triangular profile: 0.18 at row 300, falling to nothing at rows 270 and
    // 330, so it has no visible edge.
    for (int y = 270; y < 330; y++)
        for (int x = 0; x < 640; x++)
            c.blend(x, y, {150, 160, 220}, 0.18 * (1.0 - std::fabs(y - 300) / 30.0));
    fillBelowRidge(c, 305, mid, 4, {46, 54, 112}, {26, 30, 70}, 50, 480);
    fillBelowRidge(c, 345, nearRidge, 3, {20, 22, 52}, {8, 8, 24}, 40, 480);
    windowFrame(c, {170, 190, 255}, {30, 40, 100});
    stripText(c, "PRESENTS", {120, 170, 255}, {40, 70, 200});
    return p;
}

Picture checkerPicture()
{
    Picture p{"image3.jpg", Canvas(640, 480, Navy), {OverlayStrip}};
    Canvas& c = p.canvas;
    const int horizon = 232;
    verticalGradient(c, 0, 0, 640, horizon,
                     {{0.0, {24, 30, 100}}, {0.7, {100, 140, 230}}, {1.0, {200, 220, 255}}});
    Rgb fog = {200, 220, 255};
    for (int y = horizon; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            Rgb sum = {0, 0, 0};
            for (int s = 0; s < 4; s++) {
                double sx = x + 0.25 + 0.5 * (s & 1), sy = y + 0.25 + 0.5 * (s >> 1);
                // Perspective: distance is inversely proportional to the rows below the horizon.
                // The divisor starts at 0.75 for the first subsample, so it cannot be zero; there
                // z is 3200, while at the bottom of the picture it is about 9.7. A square 1.5
                // units wide covers 450 / z pixels.
                double z = 2400.0 / (sy - horizon + 0.5);
                double u = (sx - 320.0) * z / 300.0 / 1.5, v = z / 1.5;
                // floor is needed because u is negative left of column 320. Plain truncation would
                // send both -0.5 and 0.5 to 0 and make the squares on either side of the middle
                // merge.
                bool odd = ((int(std::floor(u)) + int(std::floor(v))) & 1) != 0;
                Rgb col = odd ? Rgb{248, 152, 8} : Rgb{250, 236, 220};
                // Fog hides the far floor, where the squares would shrink below three pixels. It
                // is complete from z = 160, roughly the first fifteen rows, and f * (2 - f)
                // thickens it early: z = 80 gives 0.5, which becomes 0.75.
                double f = std::min(1.0, z / 160.0);
                f = f * (2.0 - f);
                col = mixRgb(col, fog, f);
                sum = {sum.r + col.r * 0.25, sum.g + col.g * 0.25, sum.b + col.b * 0.25};
            }
            c.at(x, y) = sum;
        }
    // Three spheres resting on the floor, with their shadows.
    const double spheres[3][4] = {{84, 312, 46, 0}, {206, 268, 30, 1}, {262, 246, 15, 2}};
    const Rgb colours[3] = {Peach, LightBlue, {250, 180, 60}};
    for (int i = 0; i < 3; i++) {
        const double* s = spheres[i];
        // The shadow goes down before its own sphere, which then covers the near part of it. It is
        // moved right by 0.35 radius and lies close to the sphere's foot.
        fillEllipse(c, s[0] + s[2] * 0.35, s[1] + s[2] * 0.92, s[2] * 1.05, s[2] * 0.22, {40, 30, 40}, 0.45);
        shadeSphere(c, s[0], s[1], s[2], colours[i]);
    }
    windowFrame(c, {255, 200, 120}, {150, 70, 20});
    // The strip holds a figure: five orbs in a row, each with its outline
    // and its shadow at least two rows clear of the strip's edges.
    const double orbs[5][2] = {{330, 10}, {378, 11.5}, {427, 13}, {476, 11.5}, {524, 10}};
    for (int i = 0; i < 5; i++) {
        // Shadow, outline, then ball, each covering part of the one before. The largest orb, r =
        // 13, has an outline radius of 14.5: its top is at 255.5 and its shadow's bottom at 286.5,
        // against strip edges at 253 and 289. A bigger radius eats into that margin.
        double cx = orbs[i][0], r = orbs[i][1], cy = 270;
        fillDisk(c, cx + 2, cy + 2, r + 1.5, {16, 14, 40}, true);
        fillDisk(c, cx, cy, r + 1.5, {16, 14, 40}, true);
        shadeSphere(c, cx, cy, r, (i % 2) ? LightBlue : Rgb{250, 140, 40}, true);
    }
    return p;
}

Picture tunnelPicture()
{
    Picture p{"image4.jpg", Canvas(640, 480, Navy), {OverlayStrip}};
    Canvas& c = p.canvas;
    const double cx = 150, cy = 226;
    const Rgb a = {20, 36, 120}, b = {140, 191, 255};
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            Rgb sum = {0, 0, 0};
            for (int s = 0; s < 9; s++) {
                double dx = x + (s % 3 + 0.5) / 3.0 - cx, dy = y + (s / 3 + 0.5) / 3.0 - cy;
                // The tiny addition keeps dx / r finite even for a sample exactly on the centre.
                double r = std::sqrt(dx * dx + dy * dy) + 1e-9;
                // Twist the rays with depth: rotate by an angle that grows towards the centre.
                double sn, cs;
                // The twist is 4.5 radians at the centre and drops to 0.5 at r = 160, so the rays
                // curl tightly inside and run nearly straight outside.
                detSinCos(90.0 / (r + 20.0), sn, cs);
                double zx = dx / r, zy = dy / r;
                double tx = zx * cs - zy * sn, ty = zx * sn + zy * cs;
                // cos(12 theta) from the 12th power of the unit direction.
                double x2 = tx * tx - ty * ty, y2 = 2 * tx * ty;
                double x4 = x2 * x2 - y2 * y2, y4 = 2 * x2 * y2;
                double x8 = x4 * x4 - y4 * y4, y8 = 2 * x4 * y4;
                // Only the real part of the 8th power times the 4th is needed, as just its sign is
                // used. It changes sign 24 times in a turn, giving twelve light and twelve dark
                // wedges.
                double x12 = x8 * x4 - y8 * y4;
                // The phase changes faster towards the centre, so the rings narrow as if receding:
                // a half wave is about 82 pixels wide near r = 236 and about 3 near r = 26.
                double ring = detSin(2600.0 / (r + 24.0));
                // Comparing the two signs swaps light and dark at each ring, which turns wedges
                // and rings into a chequered wall.
                bool on = (x12 > 0) != (ring > 0);
                Rgb col = on ? b : a;
                // Darkens the far end of the tunnel: the wall colour has a weight of 0.15 at the
                // centre, 0.575 at r = 130 and full weight from r = 260.
                double depth = std::min(1.0, r / 260.0);
                col = mixRgb({6, 6, 24}, col, 0.15 + 0.85 * depth);
                sum = {sum.r + col.r / 9.0, sum.g + col.g / 9.0, sum.b + col.b / 9.0};
            }
            c.at(x, y) = sum;
        }
    glow(c, cx, cy, 60, {255, 180, 120}, 0.5);
    windowFrame(c, {190, 210, 255}, {20, 30, 90});
    stripText(c, "640X480", {250, 160, 60}, {220, 70, 30});
    return p;
}

Picture cityPicture()
{
    Picture p{"image5.jpg", Canvas(640, 480, Navy), {OverlayStrip}};
    Canvas& c = p.canvas;
    verticalGradient(c, 0, 0, 640, 330, {{0.0, {30, 20, 74}}, {0.55, {170, 70, 124}}, {1.0, {255, 172, 104}}});
    starField(c, 0, 0, 640, 120, 90, 505, 0.6);
    glow(c, 170, 300, 200, {255, 150, 100}, 0.35);
    fillDisk(c, 170, 300, 86, {255, 210, 120});
    fillEllipse(c, 420, 130, 90, 10, {255, 190, 170}, 0.35);
    fillEllipse(c, 80, 96, 70, 8, {255, 190, 170}, 0.3);
    // One generator serves both rows of buildings, and near buildings take further numbers for
    // body colour, mast and windows. An extra draw anywhere therefore changes each building after
    // it.
    DetRandom r(55);
    // Two rows of buildings: the far row lighter, the near row with lit windows.
    for (int layer = 0; layer < 2; layer++) {
        int x = -10;
        // Starts left of the canvas so that the edge cuts through a building instead of beginning
        // with one. Far buildings may have gaps between them, near ones stand exactly 2 pixels
        // apart.
        while (x < 640) {
            int w = 18 + int(r.uniform() * 34);
            int h = (layer == 0 ? 70 : 40) + int(r.uniform() * (layer == 0 ? 110 : 120));
            int base = 346;
            Rgb body = layer == 0 ? Rgb{96, 50, 100} : mixRgb({28, 18, 48}, {44, 26, 62}, r.uniform());
            fillRect(c, x, base - h, x + w, 480, body);
            if (layer == 1) {
                if (r.uniform() < 0.3)
                    fillRect(c, x + w / 2 - 1, base - h - 12, x + w / 2 + 1, base - h, body);
                // Windows are 3 by 4 pixels on a grid of 6 by 7, and the limits keep wall around
                // them. The narrowest building, w = 18, has window columns at x + 4 and x + 10.
                // Each position takes one random number, and a lit one takes a second for its
                // colour.
                for (int wy = base - h + 6; wy < base - 6; wy += 7)
                    for (int wx = x + 4; wx + 3 < x + w - 3; wx += 6)
                        if (r.uniform() < 0.35)
                            fillRect(c, wx, wy, wx + 3, wy + 4,
                                     mixRgb({255, 214, 120}, {255, 160, 80}, r.uniform()));
            }
            x += w + (layer == 0 ? int(r.uniform() * 6) : 2);
        }
    }
    // Buildings were filled down to row 480; this ground covers their lower ends, so it has to
    // follow them.
    verticalGradient(c, 0, 346, 640, 480, {{0.0, {20, 12, 34}}, {1.0, {6, 4, 14}}});
    windowFrame(c, {255, 180, 150}, {90, 30, 80});
    stripText(c, "ENJOY!", {255, 120, 120}, {170, 30, 90});
    return p;
}

// --- the sphere-path panel and the title ----------------------------------

Picture circlesPicture()
{
    Picture p{"circles.jpg", Canvas(640, 480, PureWhite), {}};
    Canvas& c = p.canvas;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            // t is 0 along the diagonal through the centre and negative above it, so the upper
            // left half keeps the first colour after clamping. The blend happens in the lower
            // right half: (480, 360) gives (0.5 + 0.5) * 0.5 = 0.5.
            double t = (double(x - 320) / 320.0 + double(y - 240) / 240.0) * 0.5;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            c.at(x, y) = mixRgb({255, 236, 214}, {196, 222, 255}, t);
        }
    for (int x = 0; x < 640; x += 20)
        drawLine(c, x + 0.5, 0, x + 0.5, 480, 1.0, {90, 120, 200}, 0.13);
    for (int y = 0; y < 480; y += 20)
        drawLine(c, 0, y + 0.5, 640, y + 0.5, 1.0, {90, 120, 200}, 0.13);
    // Faint orbit rings around the point the circle clusters turn about.
    for (double radius : {104.0, 134.0, 168.0}) {
        // Scanning the lower right quarter is enough: the largest ring, radius 168 around (518,
        // 448), reaches up to row 280 and left to column 350. Each ring is a 3-pixel band, 0.25
        // strong on its circle and fading to zero 1.5 pixels away.
        for (int y = 240; y < 480; y++)
            for (int x = 320; x < 640; x++) {
                double dx = x + 0.5 - 518, dy = y + 0.5 - 448;
                double d = std::fabs(std::sqrt(dx * dx + dy * dy) - radius);
                if (d < 1.5)
                    c.blend(x, y, {60, 80, 170}, 0.25 * (1.5 - d) / 1.5);
            }
    }
    glow(c, 400, 300, 90, {255, 180, 120}, 0.35);
    shadeSphere(c, 380, 284, 22, Peach);
    shadeSphere(c, 610, 262, 10, LightBlue);
    TextStyle label = smallStyle({40, 60, 150}, {20, 30, 90}, 2);
    label.outline = 0;
    label.shadowAlpha = 0.25;
    drawText(c, 336, 252, "ORBITS", label);
    return p;
}

Picture titlePicture()
{
    Picture p{"orvanth.jpg", Canvas(640, 480, PureWhite), {{378, 411, 617, 466}}};
    Canvas& c = p.canvas;
    transparentRect(c, 378, 411, 617, 466);
    TextStyle s = keyedStyle({70, 110, 230}, {22, 30, 100}, 4, 2);
    s.outlineColour = Orange;
    s.shadowColour = {20, 16, 44};
    s.shadowX = 3;
    s.shadowY = 3;
    int w = textWidth("ORVANTH", s);
    // The keyed strip is 239 columns wide, and the lettering is centred by splitting what its
    // width leaves over.
    int x = 378 + (239 - w) / 2;
    drawText(c, x, 414, "ORVANTH", s);
    // An underline bar in orange below the lettering.
    for (int y = 452; y < 458; y++)
        for (int xx = x - 2; xx < x + w + 4; xx++) {
            double t = double(y - 452) / 5.0;
            // Written straight into the canvas, not blended, so the bar has hard edges with no mix
            // of orange and white. t goes from 0 in row 452 to 1 in row 457.
            c.at(xx, y) = mixRgb({250, 170, 40}, {200, 90, 20}, t);
            c.setRole(xx, y, RoleLettering);
        }
    // The rest of the picture repeats the title large; the show never reads it.
    drawTextCentred(c, 320, 180, "ORVANTH", titleStyle());
    return p;
}

// --- the pyramid's landscape ----------------------------------------------

void drawCow(Canvas& c, double cx, double cy, double k)
{
    // (cx, cy) is the middle of the body and k scales each offset, so one drawing serves both
    // cows. Parts are painted from back to front; the body hides the tops of the legs. At k = 1
    // the cow reaches 82 pixels to the right, so a cow at column 556 ends at 638, just inside the
    // picture.
    const Rgb hide = {244, 240, 232}, spot = {26, 22, 24}, pink = {236, 160, 160};
    fillEllipse(c, cx, cy + 60 * k, 62 * k, 6 * k, {20, 40, 10}, 0.35);  // shadow
    // Legs behind the body.
    for (double lx : {-38.0, -24.0, 26.0, 40.0}) {
        double x = cx + lx * k;
        fillPolygon(c,
                    {{x - 4.5 * k, cy + 10 * k},
                     {x + 4.5 * k, cy + 10 * k},
                     {x + 4 * k, cy + 56 * k},
                     {x - 4 * k, cy + 56 * k}},
                    hide);
        // fillRect takes whole pixels, so the hoof's edges are truncated; the extra 1 on the right
        // makes up for that and keeps small cows' hooves from becoming too thin.
        fillRect(c, int(x - 4 * k), int(cy + 52 * k), int(x + 4 * k + 1), int(cy + 58 * k), spot);
    }
    drawLine(c, cx - 52 * k, cy - 12 * k, cx - 60 * k, cy + 30 * k, 3 * k, hide);
    fillEllipse(c, cx - 60 * k, cy + 32 * k, 3.5 * k, 6 * k, spot);
    fillEllipse(c, cx, cy, 54 * k, 28 * k, hide);
    // Patches, kept inside the body.
    fillEllipse(c, cx - 22 * k, cy - 8 * k, 16 * k, 12 * k, spot);
    fillEllipse(c, cx + 14 * k, cy + 6 * k, 13 * k, 14 * k, spot);
    fillEllipse(c, cx + 32 * k, cy - 14 * k, 9 * k, 7 * k, spot);
    fillEllipse(c, cx - 40 * k, cy + 10 * k, 7 * k, 8 * k, spot);
    fillEllipse(c, cx - 4 * k, cy + 26 * k, 10 * k, 5 * k, pink);  // udder
    // Head, facing right.
    double hx = cx + 58 * k, hy = cy - 14 * k;
    fillEllipse(c, hx - 8 * k, hy - 14 * k, 8 * k, 4 * k, spot);  // ear
    drawLine(c, hx - 4 * k, hy - 16 * k, hx - 8 * k, hy - 26 * k, 2.5 * k, {230, 220, 190});
    drawLine(c, hx + 6 * k, hy - 16 * k, hx + 10 * k, hy - 26 * k, 2.5 * k, {230, 220, 190});
    fillEllipse(c, hx, hy, 15 * k, 19 * k, hide);
    fillEllipse(c, hx - 3 * k, hy - 6 * k, 8 * k, 9 * k, spot);
    fillEllipse(c, hx + 3 * k, hy + 13 * k, 12 * k, 8 * k, pink);
    fillDisk(c, hx - 1 * k, hy + 14 * k, 1.6 * k, {120, 60, 70});
    fillDisk(c, hx + 7 * k, hy + 14 * k, 1.6 * k, {120, 60, 70});
    fillDisk(c, hx + 7 * k, hy - 4 * k, 2.2 * k, spot);
    fillEllipse(c, hx + 17 * k, hy - 12 * k, 7 * k, 3.5 * k, hide);  // far ear
}

Picture cowPicture()
{
    Picture p{"amb_cow.jpg", Canvas(640, 480, PureWhite), {}};
    Canvas& c = p.canvas;
    verticalGradient(c, 0, 0, 640, 300, {{0.0, {70, 130, 220}}, {0.6, {150, 200, 248}}, {1.0, {226, 238, 250}}});
    glow(c, 560, 70, 110, {255, 250, 220}, 0.5);
    fillDisk(c, 560, 70, 26, {255, 248, 214});
    // Clouds: clusters of soft ellipses.
    const double clouds[4][3] = {{120, 70, 1.0}, {330, 40, 0.8}, {420, 120, 0.7}, {40, 170, 0.6}};
    for (auto& cl : clouds) {
        // All clouds share these five puffs, given as offset and size and scaled by the cloud's
        // third number. Each puff is twice as wide as it is high.
        const double puffs[5][3] = {{-40, 6, 24}, {-14, -6, 30}, {16, -2, 28}, {42, 8, 20}, {0, 10, 34}};
        for (auto& pf : puffs)
            fillEllipse(c, cl[0] + pf[0] * cl[2], cl[1] + pf[1] * cl[2], pf[2] * 1.4 * cl[2], pf[2] * 0.7 * cl[2],
                        {250, 252, 255}, 0.85);
    }
    const double far[3][3] = {{14, 0.012, 0.5}, {9, 0.031, 2.0}, {3, 0.09, 1.1}};
    const double mid[3][3] = {{18, 0.008, 2.5}, {8, 0.025, 0.3}, {3, 0.07, 1.7}};
    const double meadow[2][3] = {{10, 0.006, 1.2}, {4, 0.02, 0.4}};
    fillBelowRidge(c, 238, far, 3, {130, 170, 150}, {110, 160, 120}, 40, 480);
    fillBelowRidge(c, 280, mid, 3, {100, 170, 80}, {70, 140, 60}, 60, 480);
    fillBelowRidge(c, 330, meadow, 2, {86, 160, 60}, {40, 110, 36}, 150, 480);
    // Grass strokes and flowers in the meadow.
    DetRandom r(909);
    for (int i = 0; i < 2600; i++) {
        double x = r.uniform() * 640, y = 320 + r.uniform() * 160;
        // Blades grow towards the viewer: 3 pixels at row 320, 6.5 at row 400 and 10 at the
        // bottom.
        double len = 3 + (y - 320) / 160.0 * 7;
        Rgb col = r.uniform() < 0.5 ? Rgb{40, 100, 30} : Rgb{120, 190, 80};
        drawLine(c, x, y, x + r.bipolar() * 1.5, y - len, 1.0, col, 0.5);
    }
    for (int i = 0; i < 220; i++) {
        double x = r.uniform() * 640, y = 330 + r.uniform() * 150;
        // The second random number is drawn only when the first test fails, so about half the
        // flowers are yellow and a quarter each white and pink. A flower thus uses three or four
        // numbers, which matters to the positions of those after it.
        Rgb col = r.uniform() < 0.5   ? Rgb{255, 230, 90}
                  : r.uniform() < 0.5 ? Rgb{250, 250, 250}
                                      : Rgb{240, 150, 190};
        fillDisk(c, x, y, 1.2 + (y - 330) / 150.0, col);
    }
    // A fence on the left and the cows: a big one on the right, a small one far away.
    for (int i = 0; i < 6; i++) {
        // Posts stand 24 columns apart and lose one row at each end per step, from 54 rows high at
        // the left to 44 at the right, so the fence seems to recede.
        double x = 12 + i * 24.0;
        fillRect(c, int(x), 318 + i, int(x) + 4, 372 - i, {110, 80, 50});
    }
    drawLine(c, 10, 334, 140, 340, 3, {130, 96, 60});
    drawLine(c, 10, 352, 140, 354, 3, {130, 96, 60});
    drawCow(c, 556, 336, 1.0);
    drawCow(c, 70, 262, 0.35);
    return p;
}

// --- the strip scroller ---------------------------------------------------

Picture scrollerPicture()
{
    Picture p{"scroller.jpg", Canvas(2000, 100, Navy), {}};
    Canvas& c = p.canvas;
    verticalGradient(c, 0, 0, 2000, 100, {{0.0, {8, 8, 30}}, {0.5, {44, 32, 104}}, {1.0, {8, 8, 30}}});
    fillRect(c, 0, 5, 2000, 8, Orange);
    fillRect(c, 0, 92, 2000, 95, Orange);
    fillRect(c, 0, 10, 2000, 11, LightBlue);
    fillRect(c, 0, 89, 2000, 90, LightBlue);
    starField(c, 0, 12, 2000, 88, 500, 3030, 0.5);
    TextStyle s = titleStyle();
    s.shadowX = 4;
    s.shadowY = 4;
    // The width is measured before drawing. Text starting at column 24 may end at column 1980 at
    // the latest; a longer message throws, so no picture list is produced at all.
    const std::string message = "HELLO! WELCOME TO ORVANTH * ENJOY THE SHOW *";
    // The strip's last columns stay plain: once the strip has passed, the
    // band keeps whatever its last columns left behind.
    if (24 + textWidth(message, s) > 1980)
        throw std::logic_error("scroller message too long");
    drawText(c, 24, 22, message, s);
    return p;
}

Picture planetPicture()
{
    Picture p{"main.jpg", Canvas(320, 200, Navy), {{0, 0, 160, 200}}};
    Canvas& c = p.canvas;
    verticalGradient(c, 160, 0, 320, 200, {{0.0, {8, 10, 32}}, {1.0, {34, 22, 72}}});
    starField(c, 160, 0, 320, 200, 80, 77, 0.9);
    const double cx = 246, cy = 100;
    glow(c, cx, cy, 90, {255, 150, 110}, 0.25);
    // Has to follow the glow: its radius of 90 around column 246 reaches column 156 and tints a
    // few pixels of the keyed half, which must be pure white.
    transparentRect(c, 0, 0, 160, 200);
    // The ring: a flat band; its far half behind the planet, its near half in front.
    auto ring = [&](bool front) {
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++) {
                double dx = (x + 0.5 - cx), dy = (y + 0.5 - cy);
                // Each call paints one half of the ring: rows below the centre for front, rows
                // above it otherwise. Drawing the sphere between the two calls makes the ring pass
                // around it.
                if ((dy >= 0) != front)
                    continue;
                double outer = (dx / 140.0) * (dx / 140.0) + (dy / 26.0) * (dy / 26.0);
                double inner = (dx / 104.0) * (dx / 104.0) + (dy / 17.0) * (dy / 17.0);
                if (outer > 1.0 || inner < 1.0)
                    continue;
                // band is 1 at the outer edge and 104 / 140 = 0.74 at the inner edge along the
                // long axis, hence the 0.74 and 0.26 in the colour mix. The fmod darkens the first
                // quarter of each 0.05 step, giving thin grooves.
                double band = std::sqrt(outer);
                Rgb col = mixRgb({232, 170, 100}, {170, 96, 64}, (band - 0.74) / 0.26);
                if (std::fmod(band * 40.0, 2.0) < 0.5)
                    col = scaleRgb(col, 0.8);
                // The ring reaches left to column 106, into the keyed half. It is written without
                // blending so that no pale mix with the white arises there.
                c.at(x, y) = col;
            }
    };
    ring(false);
    shadeSphere(c, cx, cy, 56, Peach);
    // Bands across the planet.
    for (int y = int(cy - 56); y < int(cy + 56); y++)
        for (int x = int(cx - 56); x < int(cx + 56); x++) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // Stops one pixel inside the sphere's radius of 56, leaving its rim untouched.
            if (dx * dx + dy * dy > 55.0 * 55.0)
                continue;
            // Stripes repeat about every 33 rows, and the inner sine bends them by column. Only
            // values above 0.55 are tinted, so the stripes are narrower than the gaps.
            double band = detSin(dy * 0.19 + detSin(dx * 0.03) * 0.8);
            if (band > 0.55)
                c.blend(x, y, {150, 70, 60}, 0.25);
        }
    ring(true);
    return p;
}

// --- the ring tube's background -------------------------------------------

Picture synthPicture()
{
    Picture p{"image.jpg", Canvas(640, 480, Navy), {}};
    Canvas& c = p.canvas;
    const int horizon = 270;
    verticalGradient(c, 0, 0, 640, horizon, {{0.0, {8, 6, 30}}, {0.55, {56, 20, 90}}, {1.0, {210, 64, 124}}});
    starField(c, 0, 0, 640, 200, 260, 4040, 0.9);
    glow(c, 320, 220, 220, {255, 110, 150}, 0.3);
    stripedSun(c, 320, 200, 110, {255, 232, 120}, {250, 70, 130});
    const double hills[4][3] = {{16, 0.014, 0.9}, {10, 0.037, 2.4}, {4, 0.09, 0.2}, {2, 0.3, 1.0}};
    // The hills stop just below the horizon, and the ground painted next covers that last row,
    // leaving no seam.
    fillBelowRidge(c, horizon - 10, hills, 4, {60, 20, 80}, {30, 10, 50}, 20, horizon + 1);
    verticalGradient(c, 0, horizon, 640, 480, {{0.0, {40, 10, 60}}, {1.0, {10, 4, 24}}});
    const Rgb grid = {40, 210, 255};
    for (int k = 1; k < 40; k++) {
        // Spacing grows towards the viewer. Subtracting 45 = 1800 / 40 puts k = 0 on the horizon;
        // k = 20 lies 45 rows below it and k = 32 lies 180 below. From k = 33 on the lines fall
        // past row 480 and are skipped. The divisor stays at 1 or more.
        double y = horizon + 1800.0 / (40.0 - k) - 45.0;
        if (y < horizon || y > 480)
            continue;
        double fade = std::min(1.0, (y - horizon) / 80.0);
        drawLine(c, 0, y, 640, y, 1.0 + fade, grid, 0.25 + 0.6 * fade);
    }
    for (int k = -20; k <= 20; k++) {
        // Rays are 6 columns apart at the horizon and 70 at the bottom. The outer ones end far
        // beyond the canvas, which fills the lower corners with grid.
        double xb = 320 + k * 70.0;
        drawLine(c, 320 + k * 6.0, horizon, xb, 480, 1.5, grid, 0.6);
    }
    return p;
}

// --- the end pictures -----------------------------------------------------

Picture endPicture(const char* name, const char* heading, const char* sub, const char* role1, const char* name1,
                   const char* role2, const char* name2, const char* footer, uint64_t seed)
{
    // One layout for the three end pictures, which differ in texts and star seed. The left column
    // is centred on 178 and the window starts at 355, so a line wider than 354 pixels would run
    // into the window.
    Picture p{name, Canvas(640, 480, Navy), {}};
    Canvas& c = p.canvas;
    verticalGradient(c, 0, 0, 640, 480,
                     {{0.0, {8, 10, 30}}, {0.4, {34, 26, 80}}, {0.75, {12, 14, 40}}, {1.0, {6, 6, 18}}});
    starField(c, 0, 0, 640, 360, 240, seed, 0.7);
    fillRect(c, 0, 100, 640, 102, Orange);
    fillRect(c, 40, 104, 600, 105, LightBlue);
    drawTextCentred(c, 320, 26, heading, titleStyle());
    drawTextCentred(c, 320, 118, sub, smallStyle({190, 210, 255}, {120, 150, 230}, 2));
    // The checkerboard window, framed; the show redraws its inside.
    for (int y = 180; y < 270; y++)
        for (int x = 355; x < 465; x++)
            c.at(x, y) = (((x - 355) / 20 + (y - 180) / 20) & 1) ? Orange : PureWhite;
    // Follows the checkerboard because the 5-pixel bevel lies over its border.
    bevelFrame(c, 355, 180, 465, 270, 5, LightBlue, {30, 40, 110});
    TextStyle roleStyle = smallStyle({255, 190, 90}, {240, 120, 30}, 2);
    TextStyle nameStyle = smallStyle({210, 225, 255}, {140, 180, 255}, 3);
    drawTextCentred(c, 178, 170, role1, roleStyle);
    drawTextCentred(c, 178, 192, name1, nameStyle);
    drawTextCentred(c, 178, 236, role2, roleStyle);
    drawTextCentred(c, 178, 258, name2, nameStyle);
    shadeSphere(c, 520, 200, 22, Peach);
    shadeSphere(c, 575, 238, 14, LightBlue);
    shadeSphere(c, 540, 262, 9, {250, 180, 60});
    fillRect(c, 40, 300, 600, 301, LightBlue);
    drawTextCentred(c, 320, 318, footer, smallStyle({255, 200, 120}, {250, 140, 50}, 2));
    return p;
}

Picture loadingPicture()
{
    Picture p{"fullwide.jpg", Canvas(640, 480, {0, 0, 0}), {}};
    Canvas& c = p.canvas;
    const int horizon = 318;
    verticalGradient(c, 0, 60, 640, horizon, {{0.0, {6, 8, 26}}, {0.7, {30, 26, 84}}, {1.0, {80, 40, 120}}});
    starField(c, 0, 60, 640, 250, 260, 1001, 0.9);
    verticalGradient(c, 0, horizon, 640, 420, {{0.0, {36, 14, 64}}, {1.0, {8, 6, 22}}});
    for (int k = 1; k < 24; k++) {
        // Same perspective as the synth grid, with other numbers: k = 1 lies just below the
        // horizon, k = 17 about 90 rows below it, and k = 18 would be at row 429, past the limit
        // of 420.
        double y = horizon + 900.0 / (24.0 - k) - 39.0;
        if (y < horizon || y > 420)
            continue;
        drawLine(c, 0, y, 640, y, 1.0, {120, 80, 220}, 0.15 + 0.5 * (y - horizon) / 102.0);
    }
    for (int k = -16; k <= 16; k++)
        drawLine(c, 320 + k * 5.0, horizon, 320 + k * 60.0, 420, 1.2, {120, 80, 220}, 0.45);
    glow(c, 320, horizon, 260, {200, 90, 160}, 0.25);
    drawTextCentred(c, 320, 140, "ORVANTH", titleStyle());
    drawTextCentred(c, 320, 216, "A SOFTWARE RENDERED SHOW", smallStyle({190, 210, 255}, {120, 150, 230}, 2));
    drawTextCentred(c, 320, 262, "LOADING", smallStyle({255, 200, 120}, {250, 140, 50}, 2));
    // The well in which the loading bar grows (columns 213-427, rows 283-304).
    fillRect(c, 210, 280, 431, 308, {4, 4, 12});
    // The dark colour comes first and the light one second, the reverse of the window frames, so
    // the well looks sunken.
    bevelFrame(c, 210, 280, 431, 308, 4, {40, 50, 110}, LightBlue);
    // The glow has a radius of 260 around row 318 and spills into both black bars, so they are
    // painted black again at the end.
    fillRect(c, 0, 0, 640, 60, {0, 0, 0});
    fillRect(c, 0, 420, 640, 480, {0, 0, 0});
    return p;
}

// Inside the keyed areas every pixel is either pure white (transparent) or
// part of the lettering or figure drawn there.
void markKeyedRoles(Picture& p)
{
    for (const KeyedArea& a : p.keyed)
        for (int y = a.y0; y < a.y1; y++)
            for (int x = a.x0; x < a.x1; x++) {
                // Decides from the canvas colour alone and replaces any role set while drawing.
                // All three channels must be full: a pixel at 254.9 counts as lettering, and the
                // generator rejects the picture if such a pixel decodes to pure white.
                Rgb v = p.canvas.at(x, y);
                bool white = v.r >= 255.0 && v.g >= 255.0 && v.b >= 255.0;
                p.canvas.setRole(x, y, white ? RoleTransparent : RoleLettering);
            }
}

}  // namespace

// The order of this list is the order of the entries in the archive, as the generator appends them
// one by one.
std::vector<Picture> makePictures()
{
    std::vector<Picture> list;
    list.push_back(loadingPicture());
    list.push_back(sunsetPicture());
    list.push_back(mountainPicture());
    list.push_back(checkerPicture());
    list.push_back(tunnelPicture());
    list.push_back(cityPicture());
    list.push_back(planetPicture());
    list.push_back(circlesPicture());
    list.push_back(titlePicture());
    list.push_back(cowPicture());
    list.push_back(scrollerPicture());
    list.push_back(synthPicture());
    list.push_back(endPicture("endlogo1.jpg", "CREDITS", "THIS SHOW WAS BROUGHT TO YOU BY", "CODE", "ORVANTH CREW",
                              "PLATFORM", "PORTABLE C++17", "RENDERED IN SOFTWARE, PIXEL BY PIXEL", 61));
    list.push_back(endPicture("endlogo2.jpg", "ART & MUSIC", "WHAT YOU SAW AND HEARD", "SONG", "VELKORA",
                              "PICTURES", "DRAWN BY CODE", "EVERY NOTE AND EVERY PIXEL MADE BY CODE", 62));
    list.push_back(endPicture("endlogo3.jpg", "THE END", "THANKS FOR WATCHING", "SEE YOU", "NEXT TIME",
                              "UNTIL THEN", "STAY CURIOUS", "ORVANTH - 640X480 IN 16 BITS", 63));
    // Pictures without keyed areas pass through unchanged, so the whole list can be treated alike.
    for (Picture& p : list)
        markKeyedRoles(p);
    return list;
}

// Repeats the marking step for a single picture, so its roles match those of the sunset in the
// full list without drawing the other pictures.
Picture makeSunsetPicture()
{
    Picture p = sunsetPicture();
    markKeyedRoles(p);
    return p;
}
