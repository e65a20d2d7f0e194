// controls.cpp - pause, moves through the show, and the overlay's contents.
#include "driver/controls.h"

#include <string>

#include "driver/rebuild.h"
#include "driver/timeline.h"

namespace {

constexpr uint64_t OverlaySeconds = 2;  // of the show, shown after a move
constexpr uint64_t StepSeconds = 5;
constexpr uint64_t ChapterGraceSeconds = 2;  // Page Up within this goes to the chapter before

bool paused = false;
// Meaningful only while paused is true.
uint32_t pausedSince = 0;
uint32_t pausedBefore = 0;  // milliseconds of the pauses that are over
// Exclusive, and counted in passes rather than clock time, so a pause does not use it up.
uint64_t overlayUntil = 0;  // the pass of the show up to which it is shown
bool overlayOn = false;
sys::DisplayOverlay shown;
std::string shownTime;
size_t shownChapter = SIZE_MAX;

uint64_t passesPerSeconds(uint64_t seconds)
{
    return seconds * LivePassRate;
}

uint64_t lastPass()
{
    // With 0 or 1 passes the unsigned subtraction would wrap, hence the 0; 1000 passes give 998.
    return showPasses() > 1 ? showPasses() - 2 : 0;  // the last pass that draws (the end marker's ends the show)
}

// With chapters starting at passes 0 and 1000, pass 1001 gives 0, while pass 1000 + 2 *
// LivePassRate gives 1000, since the comparison is strict. The first chapter has none before it
// and gives its own start.
uint64_t previousChapterPass(uint64_t now)
{
    const auto& chapters = showChapters();
    if (chapters.empty())
        return 0;
    const size_t c = chapterOf(now);
    if (c > 0 && now - chapters[c].firstPass < passesPerSeconds(ChapterGraceSeconds))
        return chapters[c - 1].firstPass;
    return chapters[c].firstPass;
}

// Takes the first match in list order, so it relies on the chapters being sorted by firstPass. In
// the last chapter it returns now, and Page Down then rebuilds the current pass.
uint64_t nextChapterPass(uint64_t now)
{
    for (const Chapter& chapter : showChapters())
        if (chapter.firstPass > now)
            return chapter.firstPass;
    return now;
}

}  // namespace

void controlsStart()
{
    paused = false;
    pausedBefore = 0;
    overlayUntil = 0;
    overlayOn = false;
    shown = sys::DisplayOverlay{};
    // The time text built for the display contains " / ", so it never equals an empty string and
    // the first comparison after a start reports.
    shownTime.clear();
    shownChapter = SIZE_MAX;
}

uint64_t currentPass()
{
    return passAtSample(sys::musicPlaySample());
}

bool showPaused()
{
    return paused;
}

uint32_t pausedMillis()
{
    return pausedBefore + (paused ? sys::clockMillis() - pausedSince : 0);
}

void setShowPaused(bool pause)
{
    // A second pause would restart pausedSince and lose the time already waited; a second resume
    // would add the same stretch twice.
    if (pause == paused)
        return;
    if (pause) {
        sys::musicPause(true);
        pausedSince = sys::clockMillis();
    } else {
        pausedBefore += sys::clockMillis() - pausedSince;
        sys::musicPause(false);
    }
    paused = pause;
}

void seekToPass(uint64_t pass)
{
    if (!rebuildPrepared())
        return;
    // Callers may overshoot the end, as the right arrow does near it.
    if (pass > lastPass())
        pass = lastPass();
    rebuildShowAt(pass);
    if (paused) {
        // The moment's frame at once; the song waits at the next pass.
        dispatchScene(passPosition(pass));
        // The main loop draws nothing while paused, and this pass was just drawn here. Resuming on
        // it would draw it twice and put the scene's animation one pass ahead.
        sys::musicSeek(passSample(pass + 1));
    } else {
        sys::musicSeek(passSample(pass));
    }
    overlayUntil = pass + passesPerSeconds(OverlaySeconds);
    overlayOn = true;
}

bool controlKey(int key)
{
    const bool moves = rebuildPrepared();
    if (key == ' ') {
        setShowPaused(!paused);
        return true;
    }
    // Space works without a prepared rebuild; other keys go back to the caller unhandled.
    if (!moves)
        return false;
    const uint64_t now = currentPass();
    const uint64_t step = passesPerSeconds(StepSeconds);
    switch (key) {
    case sys::KeyLeft:
        // Passes are unsigned: stepping back past the start would wrap to a huge number.
        seekToPass(now > step ? now - step : 0);
        return true;
    case sys::KeyRight:
        seekToPass(now + step);
        return true;
    case sys::KeyPageUp:
        seekToPass(previousChapterPass(now));
        return true;
    case sys::KeyPageDown:
        seekToPass(nextChapterPass(now));
        return true;
    case sys::KeyHome:
        seekToPass(0);
        return true;
    case sys::KeyMoveTo:
        seekToPass(sys::keyMoveToMillis() * LivePassRate / 1000);
        return true;
    default:
        break;
    }
    if (key >= '0' && key <= '9') {
        // Multiplying first keeps the precision: key 3 in 1005 passes gives 301, not 300.
        seekToPass(showPasses() * static_cast<uint64_t>(key - '0') / 10);
        return true;
    }
    return false;
}

void controlsBeforePresent()
{
    if (!rebuildPrepared())
        return;
    const uint64_t now = currentPass();
    const bool on = paused || now < overlayUntil;
    const std::string time = passClock(now < showPasses() ? now : lastPass()) + " / " + showLengthClock();
    const size_t chapter = chapterOf(now);
    // Moves with the passes, so it is compared only while the overlay is on.
    const double progress = static_cast<double>(now) / static_cast<double>(showPasses());
    // The display is told only when what it shows changes.
    if (on == overlayOn && time == shownTime && chapter == shownChapter && paused == shown.paused &&
        (!on || progress == shown.progress))
        return;
    overlayOn = on;
    shownTime = time;
    shownChapter = chapter;
    shown.shown = on;
    shown.time = time;
    shown.chapter = showChapters().empty() ? "" : showChapters()[chapter].name;
    shown.progress = progress;
    // shown persists between calls, so without clearing the marks would pile up.
    shown.chapterMarks.clear();
    shown.chapterNames.clear();
    for (const Chapter& c : showChapters()) {
        shown.chapterMarks.push_back(static_cast<double>(c.firstPass) / static_cast<double>(showPasses()));
        shown.chapterNames.push_back(c.name);
    }
    shown.seconds = static_cast<double>(now) / LivePassRate;
    shown.lengthSeconds = static_cast<double>(showPasses()) / LivePassRate;
    shown.paused = paused;
    sys::displaySetOverlay(shown);
}
