// soundless_music.cpp - the player's set-up on a machine that plays no sound.
//
// The headless twin and the page's check mode take the song's position
// from elsewhere (a list of positions, or the song mixed offline by the
// caller): there is no device to detect, ask for, open or close, and every
// step of the set-up succeeds. What they play is their own (headless_*.cpp,
// web_check.cpp).
#include "platform/common_music.h"
#include "platform/platform.h"

namespace sys {

bool musicStartup()
{
    platform::clearMusicError();
    return true;
}

bool musicDetect()
{
    return true;
}
bool musicConfigure()
{
    return true;
}
bool musicChooseSilent()
{
    return true;
}
bool musicInit()
{
    return true;
}
bool musicClose()
{
    return true;
}

}  // namespace sys
