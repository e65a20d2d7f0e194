// child_show.h - runs the whole show in a child process on the headless platform.
//
// The show's state is the program's own (zero at start, set once), so each
// run gets a fresh process: fork, set up the headless platform in the child,
// chdir into a scratch directory with the default data, call demoMain and
// report what happened. Standard output and error of the child are captured.
#pragma once
#include <functional>
#include <cstdint>
#include <string>
#include <vector>

struct ChildShowResult {
    int status = -1;       // exit status, or -1 when the child did not exit normally
    int passes = 0;        // play-status calls made by the main loop
    int presents = 0;      // presents in all (loading screen included)
    std::string output;    // console and standard output
    std::string errors;    // standard error
    std::string directory; // the scratch directory the show ran in
};

// Copies the default data into a new scratch directory (unless withData is
// false), then runs the show there. setup runs in the child before demoMain;
// the child ends through exit(), so exit-time handlers (and a sanitizer
// build's leak check) run as at the end of the real program.
ChildShowResult runChildShow(const std::function<void()>& setup, bool withData = true,
                             const std::function<void(const std::string& dir)>& prepareDir = nullptr);

// Status sources call this once per pass so that passes are counted.
void countChildPass();
// Play status from a list of positions (order * 64 + row), the last one
// repeating; each pass is counted.
void playPositions(std::vector<uint32_t> positions);

// The directory holding the default data written by the build.
std::string defaultDataDirectory();
bool fileExists(const std::string& path);
