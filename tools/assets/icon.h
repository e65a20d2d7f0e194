// icon.h - the program's icon for desktop menus, cut from the show's own
// opening picture.
#pragma once
#include <cstdint>
#include <vector>

// The sizes written, in pixels (square).
extern const int IconSizes[3];

// The icon at one of IconSizes as 8-bit RGBA, row after row.
std::vector<uint8_t> iconRgba(int size);

// The same as a PNG file.
std::vector<uint8_t> iconPng(int size);

// The sizes in the Windows icon file.
extern const int IcoSizes[5];

// A Windows icon file (.ico) of every IcoSizes size, each image the PNG of
// iconPng (Windows reads PNG images in icon files since Vista).
std::vector<uint8_t> iconIco();
