// sdl_sound_probe.cpp - libasound's messages silenced, its cards counted.
//
// libasound is the library SDL's ALSA driver loads itself, at run time, so
// it is loaded the same way here (the very library SDL gets: one copy per
// process) and never unloaded, so that the quiet error handler stays in
// place for as long as SDL may call it. Where there is no libasound there
// is nothing to silence, and nothing to count.
#include "platform/sound_probe.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

namespace platform {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format,
                                  ...);

void* alsaLibrary()
{
    static void* const library = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    return library;
}

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void quietenSoundLibraries()
{
    void* library = alsaLibrary();
    if (!library)
        return;
    using SetHandler = int (*)(AlsaErrorHandler);
    const auto setHandler = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (setHandler)
        setHandler(ignoreAlsaError);
}

SoundCard soundCardPresence()
{
    void* library = alsaLibrary();
    if (!library)
        return SoundCard::Unknown;
    using NextCard = int (*)(int*);
    const auto nextCard = reinterpret_cast<NextCard>(dlsym(library, "snd_card_next"));
    if (!nextCard)
        return SoundCard::Unknown;
    int card = -1;
    if (nextCard(&card) < 0)
        return SoundCard::Unknown;
    return card >= 0 ? SoundCard::Present : SoundCard::Absent;
}
#else
void quietenSoundLibraries() {}

SoundCard soundCardPresence()
{
    return SoundCard::Unknown;
}
#endif

}  // namespace platform
