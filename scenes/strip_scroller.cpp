// strip_scroller.cpp - strip scroller: a 2000-pixel strip behind a picture.
//
// The white band and the whole picture are painted only when the
// timeline's argument changes. Each frame then waits for the display's
// refresh, so that the strip moves a fixed step per shown frame, copies the
// strip's visible columns into the scroller band and lays the left half of
// the picture over them with its white pixels transparent. The FrameBuffer
// keeps everything else: the right half of the picture, and the band's
// columns the strip no longer reaches once its end has come in.
#include "scenes/strip_scroller.h"

#include <cstring>

#include "driver/images.h"
#include "render/framebuffer.h"
#include "scenes/retrace.h"

namespace {

constexpr int BandStart = LetterboxBandTop * ScreenWidth;  // pixel (0, 60)
constexpr int PictureWindow = 190 * ScreenWidth + 320;
constexpr int ScrollerTop = 240;
constexpr int StripLength = 2000;
constexpr int StripRows = 100;
constexpr int StartPosition = -550;

int scrollPosition = StartPosition;

}  // namespace

void stripScrollerEnter()
{
    fillRect(BandStart, 640, 360, ColourWhite);
    copyStrided(FrameBuffer + PictureWindow, MainPicture, 320, 200, 640, 0);
}

void stripScrollerFrame()
{
    if (scrollPosition > StripLength)
        return;

    const int p = scrollPosition;
    const int skip = p < 0 ? -p : 0;
    const int span = p <= 1520 ? 480 : StripLength - p;
    const int count = span - skip;

    waitForRetrace();

    if (count > 0) {
        uint16_t* destination = FrameBuffer + ScrollerTop * ScreenWidth + skip;
        const uint16_t* source = ScrollerPicture + p + skip;
        for (int r = 0; r < StripRows; ++r) {
            std::memcpy(destination, source, static_cast<size_t>(count) * sizeof(uint16_t));
            destination += ScreenWidth;
            source += StripLength;
        }
    }
    scrollPosition += 3;

    copyStridedKeyed(FrameBuffer + PictureWindow, MainPicture, 160, 200, 960, 320);
}

int stripScrollPosition() { return scrollPosition; }

void stripScrollerRewind()
{
    stripScrollerSetForTests(StartPosition);
}

void stripScrollerSetForTests(int position)
{
    scrollPosition = position;
}
