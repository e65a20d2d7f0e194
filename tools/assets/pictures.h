// pictures.h - the fifteen pictures of the show, drawn by code.
//
// Each picture comes with the size its readers expect and with the areas a
// keyed copy reads (where pure white is transparent), so the generator can
// check the decoded JPEG the way the show will see it.
#pragma once
#include "tools/assets/canvas.h"

#include <string>
#include <vector>

struct KeyedArea {
    int x0, y0, x1, y1;  // first and one-past-last column and row
};

struct Picture {
    std::string name;
    Canvas canvas;
    std::vector<KeyedArea> keyed;
};

// In the order of the archive: the loading screen first, then the ImageBank's loading order.
std::vector<Picture> makePictures();
// The opening picture (image1.jpg) alone, as makePictures draws it.
Picture makeSunsetPicture();
