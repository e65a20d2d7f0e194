// retrace.h - the display's refresh, which the strip scroller and the end
// pictures wait for once per frame.
//
// The only platform call of the scenes: a scene that waits for the start of
// the next refresh before it draws moves by a fixed step per shown frame.
// While the driver rebuilds a moment of the show no frame is shown, and the
// waits are held off.
#pragma once
#include "platform/platform.h"

// True while frames are drawn that nobody sees (driver/rebuild.h).
inline bool& retraceWaitsHeld()
{
    static bool held = false;
    return held;
}

// Returns at the start of the display's next refresh.
inline void waitForRetrace()
{
    if (!retraceWaitsHeld())
        sys::displayWaitRetrace();
}
