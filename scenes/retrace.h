// retrace.h - the display's refresh, which the strip scroller and the end
// pictures wait for once per frame.
//
// The only platform call of the scenes: a scene that waits for the start of
// the next refresh before it draws moves by a fixed step per shown frame.
#pragma once
#include "platform/platform.h"

// Returns at the start of the display's next refresh.
inline void waitForRetrace()
{
    sys::displayWaitRetrace();
}
