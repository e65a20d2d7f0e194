// platform.h - every service the show takes from the machine.
//
// The driver talks to the machine only through these calls: a music player
// that plays an XM module in the background and reports where the song is,
// a 640x480 RGB565 display, a keyboard, a millisecond clock, the console and
// a wait for the display's refresh, and the show's data files read whole into
// memory. The forms are chosen at link time: the real one over SDL2 and
// libopenmpt (sdl_*.cpp; in a web page with web_*.cpp) and its headless twin
// (headless_*.cpp) used by the tests and the offline renderer. What is the
// same on every machine (the clock, the console texts, the data files read
// whole) is one file for all of them, common_system.cpp. The driver's code
// is the same for every form.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sys {

// ---- Music player -----------------------------------------------------------
// Every call reports failure by false (or a null module) and records an error
// code that musicLastError returns and musicErrorMessage turns into text.

struct PlayStatus {
    uint32_t order;  // index in the song's order list
    uint32_t row;       // row within the current pattern
};

struct MusicModule;  // opaque

// Both players mix the song to 16-bit stereo at this rate.
constexpr int SongSampleRate = 48000;

bool musicStartup();    // reset to defaults
bool musicDetect();     // true only when a real output device was found
bool musicConfigure();  // interactive device choice; false when cancelled or on error
bool musicChooseSilent();  // the silent device (no sound, the clock runs), without asking
bool musicInit();       // open the chosen device
MusicModule* musicLoadModule(const char* fileName);  // a data file (see readDataFile)
bool musicPlayModule(MusicModule* module, int effectChannels);
// The row being heard now (output latency compensated). All zero when nothing plays.
bool musicGetPlayStatus(PlayStatus* status);
// True once the song has played to its end (it stopped by itself).
bool musicSongEnded();
bool musicStopModule(MusicModule* module);
bool musicFreeModule(MusicModule* module);
bool musicClose();
int musicLastError();
const char* musicErrorMessage(int code);

// ---- Seeking and pausing the song ---------------------------------------------
// A moment of the song is a sample count at SongSampleRate from its start.
// Where the loaded module plays at each of the moments (count of them, in
// ascending order): the order and row once the song has been mixed up to
// and including that sample, as a continuous play from the start reaches
// it. Worked out on the side without a sound (the song mixed silently, a
// small fraction of its playing time); the playing song is not touched.
bool musicPositionsAt(MusicModule* module, const uint64_t* samples, size_t count, PlayStatus* positions);
// The moment being heard now (what musicGetPlayStatus reports the row of).
uint64_t musicPlaySample();
// The song goes on from that moment; the next play status is its row.
bool musicSeek(uint64_t sample);
// Paused, nothing sounds and the moment heard stands still; resumed, the
// song goes on from the moment where it stood.
bool musicPause(bool paused);

// ---- Display ----------------------------------------------------------------
// Opens a DisplayWidth x DisplayHeight display with an RGB565 pixel array of
// exactly that many pixels, row after row, that stays addressable until
// displayClose. Returns null when no display opens: the program then ends
// with NoDisplayStatus, and so does a display that fails under the show
// (after a message saying so). A window closed or destroyed from outside
// reads as Esc.
constexpr int DisplayWidth = 640;
constexpr int DisplayHeight = 480;
// What a viewer is shown unless asked for the whole frame: the letterbox
// band, rows 60-419 (640x360, 16:9); the rows above and below stay black.
constexpr int DisplayBandTop = 60;
constexpr int DisplayBandRows = 360;
constexpr int NoDisplayStatus = 3;
uint16_t* displayOpen();
// After displayOpen returned null: why, as far as the platform can tell
// ("DISPLAY and WAYLAND_DISPLAY are unset"); empty when it cannot.
std::string displayOpenFailure();
void displayPresent();  // show the whole pixel array
void displayClose();
void displayWaitRetrace();  // returns once per display refresh (at once when vsynced or headless)

// Where the show stands, drawn by the display over the enlarged picture at
// every present while shown (never into the pixel array: dumps, checksums
// and videos hold the frame alone); while it is shown, a window's title
// carries the time and the chapter too. A page draws its own timeline instead.
struct DisplayOverlay {
    bool shown = false;
    std::string time;                  // "1:23 / 4:02"
    std::string chapter;               // the chapter's name
    double progress = 0.0;             // 0 to 1 along the show
    std::vector<double> chapterMarks;  // where each chapter starts, 0 to 1
    // The same for a page's own timeline.
    double seconds = 0.0;
    double lengthSeconds = 0.0;
    bool paused = false;
    std::vector<std::string> chapterNames;
};
void displaySetOverlay(const DisplayOverlay& overlay);

// ---- Keyboard ---------------------------------------------------------------
// Keys that type no character, as readKey gives them.
enum Key : int {
    KeyLeft = 0x101,
    KeyRight,
    KeyPageUp,
    KeyPageDown,
    KeyHome,
    KeyMoveTo,  // a page's timeline: go to the moment keyMoveToMillis gives
};
bool keyWaiting();
int readKey();  // 27 for Esc, a Key above, otherwise the typed character's code
// The moment, in milliseconds of the show, of the KeyMoveTo just read.
uint64_t keyMoveToMillis();

// ---- Data files -------------------------------------------------------------
// The show's data files ("orvanth.dat", "(velkora.xm") are read whole into
// memory. Until a data directory is set, each is looked for in the current
// folder, then in $ORVANTH_DATA, then in data/ beside the program (a build
// tree's), then in the installed data (share/orvanth beside the program's
// bin folder); a data directory that is set is the only place.
void setDataDirectory(const char* directory);  // null or "": the places above
// The whole data file called name. False when it cannot be read; error, when
// given, then holds the reason (without the name): the system's words, or
// every place looked in when no place has the file. found, when given,
// then holds where the file was read from as messages name it, the folder
// and what it is ("/home/me (the current folder)"); empty when the name is
// a path of its own or the bytes come from no folder.
bool readDataFile(const char* name, std::vector<uint8_t>& bytes, std::string* error = nullptr,
                  std::string* found = nullptr);

// ---- Clock, console ---------------------------------------------------------
uint32_t clockMillis();  // milliseconds since start
void pauseMillis(int ms);
void consoleWrite(const char* text);  // the direct console
void standardOutput(const char* text);  // standard output
bool inputIsTerminal();                 // standard input is a terminal someone can type on
void textMode();                        // back to the text screen (nothing to do here)

// ---- Files ------------------------------------------------------------------
// A file opened as std::fopen opens it, by a name in UTF-8 on every system.
FILE* openFile(const char* path, const char* mode);

// ---- The user's folders ------------------------------------------------------
// Where pictures go when the current folder cannot be written: the first
// existing folder of $XDG_PICTURES_DIR, the pictures folder named in the
// user's user-dirs.dirs, ~/Pictures and $HOME (on Windows the user's
// Pictures folder, else the profile folder). Empty when there is none.
std::string picturesFolder();

}  // namespace sys
