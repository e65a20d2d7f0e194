// font.cpp - the lettering renderer over the show's bitmap font (platform/glyphs.h).
#include "tools/assets/font.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/glyphs.h"

namespace {

using glyphs::Glyph;
using glyphs::glyphWidth;

// Turns a string into a bitmap mask and paints that mask onto a canvas. textMask() sets the glyphs
// side by side at font resolution, epx() doubles the result once per smoothing round, and
// finalMask() enlarges it by whole blocks to the requested scale. drawText() then decides for each
// canvas pixel whether it is body, outline, shadow or nothing. A character without a glyph raises
// an exception while measuring or building the mask, before any pixel is painted.
const Glyph& glyphFor(char ch)
{
    if (const Glyph* g = glyphs::glyphFor(ch))
        return *g;
    throw std::invalid_argument(std::string("no glyph for '") + ch + "'");
}

// One byte per pixel, 0 or 1, row after row.
struct Mask {
    int w = 0, h = 0;
    std::vector<uint8_t> bits;
    // Reading outside gives 0, which epx() and drawText() rely on when they look past the edges.
    uint8_t get(int x, int y) const { return (x < 0 || y < 0 || x >= w || y >= h) ? 0 : bits[size_t(y) * w + x]; }
};

// The text at font resolution, with one empty pixel of border all round.
Mask textMask(const std::string& text, int spacing)
{
    int width = 0;
    for (size_t i = 0; i < text.size(); i++)
        width += glyphWidth(glyphFor(text[i])) + (i + 1 < text.size() ? spacing : 0);
    Mask m;
    m.w = width + 2;
    // Seven glyph rows and the empty border row above and below.
    m.h = 9;
    m.bits.assign(size_t(m.w) * m.h, 0);
    int x = 1;
    for (char ch : text) {
        const Glyph& g = glyphFor(ch);
        int gw = glyphWidth(g);
        for (int r = 0; r < 7; r++)
            for (int col = 0; col < gw; col++)
                if (g.rows[r][col] == '#')
                    m.bits[size_t(r + 1) * m.w + x + col] = 1;
        // The last glyph adds its spacing here too, but the width above leaves it out and nothing
        // is written after it.
        x += gw + spacing;
    }
    return m;
}

// EPX / Scale2x: doubles the mask, rounding off the corners of diagonals.
Mask epx(const Mask& in)
{
    Mask out;
    out.w = in.w * 2;
    out.h = in.h * 2;
    out.bits.assign(size_t(out.w) * out.h, 0);
    for (int y = 0; y < in.h; y++)
        for (int x = 0; x < in.w; x++) {
            uint8_t p = in.get(x, y), a = in.get(x, y - 1), b = in.get(x + 1, y), c = in.get(x - 1, y),
                    d = in.get(x, y + 1);
            // A quarter takes the value of its two adjoining neighbours when they agree and the
            // other two sides differ. For an empty pixel with only the upper and left neighbours
            // set, e0 becomes 1 and the other three stay 0, which fills the notch of a diagonal.
            uint8_t e0 = (c == a && c != d && a != b) ? a : p;
            uint8_t e1 = (a == b && a != c && b != d) ? b : p;
            uint8_t e2 = (d == c && d != b && c != a) ? c : p;
            uint8_t e3 = (b == d && b != a && d != c) ? d : p;
            out.bits[size_t(2 * y) * out.w + 2 * x] = e0;
            out.bits[size_t(2 * y) * out.w + 2 * x + 1] = e1;
            out.bits[size_t(2 * y + 1) * out.w + 2 * x] = e2;
            out.bits[size_t(2 * y + 1) * out.w + 2 * x + 1] = e3;
        }
    return out;
}

// The lettering at its final size; origin is the pixel of font cell (1, 1).
Mask finalMask(const std::string& text, const TextStyle& s, int& border)
{
    Mask m = textMask(text, s.spacing);
    int factor = 1;
    for (int i = 0; i < s.smooth; i++) {
        m = epx(m);
        factor *= 2;
    }
    // Scale 8 with one round gives factor 2 and block 4. Scale 6 with two rounds gives factor 4
    // and block 1, and 1 * 4 is not 6, so it is refused; a scale below the factor gives block 0
    // and is refused as well.
    int block = s.scale / factor;
    if (block < 1 || block * factor != s.scale)
        throw std::invalid_argument("scale must be a multiple of 2^smooth");
    Mask out;
    out.w = m.w * block;
    out.h = m.h * block;
    out.bits.assign(size_t(out.w) * out.h, 0);
    for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++)
            out.bits[size_t(y) * out.w + x] = m.get(x / block, y / block);
    // The one-cell border has grown to scale pixels, which drawText() subtracts so that the glyphs
    // and not the border start at (x, y).
    border = s.scale;
    return out;
}

}  // namespace

int textWidth(const std::string& text, const TextStyle& style)
{
    // Must add up as textMask() does, or centred text would sit off its column.
    int width = 0;
    for (size_t i = 0; i < text.size(); i++)
        width += glyphWidth(glyphFor(text[i])) + (i + 1 < text.size() ? style.spacing : 0);
    return width * style.scale;
}

int textHeight(const TextStyle& style)
{
    return 7 * style.scale;
}

void drawText(Canvas& c, int x, int y, const std::string& text, const TextStyle& s)
{
    int border = 0;
    Mask m = finalMask(text, s, border);
    int ox = x - border, oy = y - border;  // canvas position of mask pixel (0, 0)
    int glyphTop = border, glyphHeight = 7 * s.scale;

    // Outline: every pixel within the outline width of the lettering (square distance).
    auto near = [&](int mx, int my, int radius) {
        // The added radius rounds the disk outwards. Radius 1 allows 2, so diagonal neighbours
        // count; radius 2 allows 6, so (2, 1) with 5 is in and (2, 2) with 8 is out.
        for (int dy = -radius; dy <= radius; dy++)
            for (int dx = -radius; dx <= radius; dx++)
                if (dx * dx + dy * dy <= radius * radius + radius && m.get(mx + dx, my + dy))
                    return true;
        return false;
    };
    // Outline and shadow can reach beyond the mask, so the loop runs that much further on each
    // side.
    int pad = s.outline + std::max(std::abs(s.shadowX), std::abs(s.shadowY));
    for (int my = -pad; my < m.h + pad; my++)
        for (int mx = -pad; mx < m.w + pad; mx++) {
            int cx = ox + mx, cy = oy + my;
            if (!c.inside(cx, cy))
                continue;
            bool body = m.get(mx, my);
            bool ring = !body && s.outline > 0 && near(mx, my, s.outline);
            // Body comes before outline and outline before shadow, so each pixel is painted once
            // and the translucent shadow never tints the lettering.
            bool shadow = !body && !ring && s.shadowAlpha > 0 &&
                          (m.get(mx - s.shadowX, my - s.shadowY) ||
                           (s.outline > 0 && near(mx - s.shadowX, my - s.shadowY, s.outline)));
            if (body) {
                // At scale 4 the glyph rows are 4 to 31, so t runs from 0 / 27 to 27 / 27.
                double t = double(my - glyphTop) / double(glyphHeight - 1);
                t = t < 0 ? 0 : t > 1 ? 1 : t;
                Rgb col = mixRgb(s.top, s.bottom, t);
                int edge = std::max(1, s.scale / 4);
                // The light edge is tested first, so a stroke too thin for both edges is
                // lightened.
                if (!m.get(mx, my - edge) || !m.get(mx - edge, my))
                    col = mixRgb(col, {255, 255, 255}, s.bevel);
                else if (!m.get(mx, my + edge) || !m.get(mx + edge, my))
                    col = mixRgb(col, {0, 0, 0}, s.bevel);
                c.at(cx, cy) = col;
            } else if (ring) {
                c.at(cx, cy) = s.outlineColour;
            } else if (shadow) {
                c.blend(cx, cy, s.shadowColour, s.shadowAlpha);
            } else {
                continue;
            }
            // Reached by body, outline and shadow pixels alike.
            if (s.markLettering)
                c.setRole(cx, cy, RoleLettering);
        }
}

void drawTextCentred(Canvas& c, int cx, int y, const std::string& text, const TextStyle& style)
{
    drawText(c, cx - textWidth(text, style) / 2, y, text, style);
}
