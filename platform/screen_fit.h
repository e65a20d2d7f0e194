// screen_fit.h - where the show's picture goes on a screen or in a window.
//
// The picture (the band, 640x360, or the whole frame, 640x480) is enlarged
// by the largest whole number that fits the output, nearest-neighbour, and
// centred with black around it; an output smaller than the picture gets it
// shrunk to fit, keeping its shape. A window opens at the largest
// whole-number scale at which it fits the screen's usable area with its
// borders. Plain arithmetic, so the display and its tests share it.
#pragma once

struct ScreenRect {
    int x, y, w, h;
};

// 0 when even the picture's own size does not fit.
inline int wholeScaleThatFits(int width, int height, int pictureWidth, int pictureHeight)
{
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return 0;
    const int across = width / pictureWidth;
    const int down = height / pictureHeight;
    return across < down ? across : down;
}

inline ScreenRect pictureRect(int width, int height, int pictureWidth, int pictureHeight)
{
    if (width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0)
        return ScreenRect{0, 0, 0, 0};
    int w, h;
    const int scale = wholeScaleThatFits(width, height, pictureWidth, pictureHeight);
    if (scale >= 1) {
        w = scale * pictureWidth;
        h = scale * pictureHeight;
    } else if (static_cast<long long>(width) * pictureHeight <= static_cast<long long>(height) * pictureWidth) {
        w = width;
        h = static_cast<int>(static_cast<long long>(width) * pictureHeight / pictureWidth);
    } else {
        h = height;
        w = static_cast<int>(static_cast<long long>(height) * pictureWidth / pictureHeight);
    }
    return ScreenRect{(width - w) / 2, (height - h) / 2, w, h};
}

// The scale of a new window (at least 1): its client area plus borders
// inside the usable area.
inline int windowScale(int usableWidth, int usableHeight, int borderWidth, int borderHeight, int pictureWidth,
                       int pictureHeight)
{
    const int scale =
        wholeScaleThatFits(usableWidth - borderWidth, usableHeight - borderHeight, pictureWidth, pictureHeight);
    return scale >= 1 ? scale : 1;
}
