// sound_probe.h - what the machine offers for sound, asked quietly.
//
// SDL tries one audio driver after another; the libraries behind them may
// write their own complaints to standard error when there is nothing to
// drive (libasound's "ALSA lib ... Unknown PCM default" where there is no
// sound card). The show says in one line of its own why no device opens,
// so those are kept quiet, and it asks here whether a sound card is there
// at all.
#pragma once

namespace platform {

// Silences the sound libraries' own error messages, where the system has
// any; called before SDL's audio starts.
void quietenSoundLibraries();

enum class SoundCard { Present, Absent, Unknown };
// Whether the system knows of a sound card (ALSA's cards on Linux).
SoundCard soundCardPresence();

}  // namespace platform
