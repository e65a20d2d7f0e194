// icon.cpp - the program's icon: the striped sun over the sea from the
// show's first picture, in a square with rounded corners.
//
// The 256-pixel icon is the picture's own pixels, cut around the sun; the
// smaller ones average squares of it (in premultiplied alpha, so the
// transparent corners do not darken the edge). Outside the rounded corners
// the icon is transparent, with the edge's coverage measured on a 4x4 grid
// of samples per pixel.
#include "tools/assets/icon.h"

#include "driver/png_writer.h"
#include "tools/assets/pictures.h"

#include <cmath>
#include <stdexcept>

const int IconSizes[3] = {64, 128, 256};
const int IcoSizes[5] = {16, 32, 64, 128, 256};

namespace {

constexpr int FullSize = 256;
// Top-left corner of the cut in the sunset picture: the sun's centre is
// (140, 232), the cut takes its reflection and a bird or two with it.
constexpr int CutX = 12, CutY = 104;
constexpr double CornerRadius = 44.0;  // at the full size
constexpr int EdgeSamples = 4;

// Drawn once for all sizes.
const Canvas& sunsetCanvas()
{
    static const Picture sunset = makeSunsetPicture();
    return sunset.canvas;
}

// How much of the full-size pixel (x, y) lies inside the rounded square.
double coverage(int x, int y)
{
    const double inner = FullSize - CornerRadius;
    int inside = 0;
    for (int sy = 0; sy < EdgeSamples; sy++)
        for (int sx = 0; sx < EdgeSamples; sx++) {
            const double px = x + (sx + 0.5) / EdgeSamples, py = y + (sy + 0.5) / EdgeSamples;
            const double dx = px < CornerRadius ? CornerRadius - px : px > inner ? px - inner : 0.0;
            const double dy = py < CornerRadius ? CornerRadius - py : py > inner ? py - inner : 0.0;
            if (dx * dx + dy * dy <= CornerRadius * CornerRadius)
                inside++;
        }
    return double(inside) / (EdgeSamples * EdgeSamples);
}

uint8_t toByte(double v)
{
    const double q = std::floor(v + 0.5);
    return uint8_t(q < 0 ? 0 : q > 255 ? 255 : q);
}

}  // namespace

std::vector<uint8_t> iconRgba(int size)
{
    if (size <= 0 || FullSize % size != 0)
        throw std::invalid_argument("icon: unsupported size");
    const Canvas& sunset = sunsetCanvas();
    const int step = FullSize / size;
    std::vector<uint8_t> out(size_t(size) * size * 4);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int v = 0; v < step; v++)
                for (int u = 0; u < step; u++) {
                    const int fx = x * step + u, fy = y * step + v;
                    const double c = coverage(fx, fy);
                    const Rgb& p = sunset.at(CutX + fx, CutY + fy);
                    r += p.r * c;
                    g += p.g * c;
                    b += p.b * c;
                    a += c;
                }
            uint8_t* o = &out[(size_t(y) * size + x) * 4];
            if (a > 0) {
                o[0] = toByte(r / a);
                o[1] = toByte(g / a);
                o[2] = toByte(b / a);
            }
            o[3] = toByte(255.0 * a / (step * step));
        }
    return out;
}

std::vector<uint8_t> iconPng(int size)
{
    std::vector<uint8_t> png = encodePngRgba(iconRgba(size), size, size);
    if (png.empty())
        throw std::runtime_error("icon: the PNG could not be encoded");
    return png;
}

// The icon file: a 6-byte header (0, type 1, the count), a 16-byte entry per
// image (width and height with 0 for 256, no palette, 1 plane, 32 bits a
// pixel, the image's size and offset, little-endian), then the images.
std::vector<uint8_t> iconIco()
{
    const int count = sizeof IcoSizes / sizeof IcoSizes[0];
    std::vector<uint8_t> file = {0, 0, 1, 0, uint8_t(count), 0};
    std::vector<uint8_t> images;
    const auto put32 = [&file](uint32_t v) {
        for (int i = 0; i < 4; i++)
            file.push_back(uint8_t(v >> (8 * i)));
    };
    const uint32_t first = 6 + 16 * count;
    for (int size : IcoSizes) {
        const std::vector<uint8_t> png = iconPng(size);
        const uint8_t side = uint8_t(size == 256 ? 0 : size);
        file.insert(file.end(), {side, side, 0, 0, 1, 0, 32, 0});
        put32(uint32_t(png.size()));
        put32(first + uint32_t(images.size()));
        images.insert(images.end(), png.begin(), png.end());
    }
    file.insert(file.end(), images.begin(), images.end());
    return file;
}
