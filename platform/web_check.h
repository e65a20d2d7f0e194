// web_check.h - the machine of the page's check mode.
//
// The check mode runs the show's passes on the page's real display (the SDL
// layer's canvas) with a list of song positions in place of the music, as
// the offline renderer does with --positions: no sound, no pauses, passes
// back to back. Its program (web/check_main.cpp) supplies the positions and
// looks at every frame presented. Only the frames it asks for and a few a
// second reach the canvas (putting every one there would cost more than
// drawing it), and the browser gets its turn after each of those, so the
// page stays alive and shows how far the run has come.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace webcheck {

// Play status comes from the source, one call per pass; false from it
// counts as a failed status call. Loading a module reads no file.
void setStatusSource(std::function<bool(sys::PlayStatus& status)> source);
// Sees every frame presented (the loading screen's too).
void setPresentHook(std::function<void(const uint16_t* frame)> hook);
// Asked before every present: true puts this frame on the canvas. Besides
// those, one frame is shown every few dozen milliseconds, after which the
// browser gets its turn.
void setShowTest(std::function<bool()> test);
// From the present hook: once the hook returns, control goes to the page
// until it calls its orvanthRelease(), and the frame stays on the canvas
// meanwhile (for a screenshot). The page's orvanthHeld() says so.
void holdAfterPresent();

}  // namespace webcheck
