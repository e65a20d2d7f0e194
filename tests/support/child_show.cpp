// child_show.cpp - whole-show runs in a forked child on the headless platform.
#include "support/child_show.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "driver/demo.h"
#include "platform/headless.h"
#include "support/scratch_dir.h"

namespace {

// Fork gives the child its own copy, so the child's counting never changes the test process's
// value.
int passCount = 0;

void copyFile(const std::string& from, const std::string& to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

}  // namespace

std::string defaultDataDirectory()
{
    return std::string(ORVANTH_BINARY_DIR) + "/data";
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

ChildShowResult runChildShow(const std::function<void()>& setup, bool withData,
                             const std::function<void(const std::string& dir)>& prepareDir)
{
    ChildShowResult result;
    // mkdtemp replaces the six X characters in place, so the array must be writable, and dir
    // points into it.
    char pattern[] = "/tmp/orvanth-show-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir)
        return result;
    result.directory = dir;
    if (withData)
        copyFile(defaultDataDirectory() + "/orvanth.dat", result.directory + "/orvanth.dat");
    // Runs in the parent, after the data is copied, so it can change or remove orvanth.dat before
    // the show starts.
    if (prepareDir)
        prepareDir(result.directory);

    // Text still buffered at the fork would exist in both processes, and the child would write it
    // into its captured output.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        if (chdir(dir) != 0)
            _exit(100);
        const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        headless::setConsoleStream(stdout);
        headless::setStandardOutputStream(stdout);
        if (setup)
            setup();
        char name[] = "orvanth";
        char* argv[] = {name, nullptr};
        const int status = demoMain(1, argv);
        std::fflush(stdout);
        std::fflush(stderr);
        // The counters live in the child's memory, so they travel back through a file. If demoMain
        // never returns, the file isn't written and passes and presents stay 0.
        FILE* counts = std::fopen("counts.txt", "w");
        if (counts) {
            std::fprintf(counts, "%d %d\n", passCount, headless::presentCount());
            std::fclose(counts);
        }
        std::exit(status);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    result.output = readBytes(result.directory + "/stdout.txt");
    result.errors = readBytes(result.directory + "/stderr.txt");
    std::istringstream counts(readBytes(result.directory + "/counts.txt"));
    counts >> result.passes >> result.presents;
    return result;
}

void countChildPass() { ++passCount; }

void playPositions(std::vector<uint32_t> positions)
{
    // The list and the next index live inside the stored function, so the place is kept between
    // calls. With {64, 130} the first call gives order 1, row 0, the second order 2, row 2, and
    // later calls repeat the second. The list must hold at least one position, since the last
    // index is size() - 1.
    headless::setStatusSource([positions, next = size_t(0)](sys::PlayStatus& status) mutable {
        countChildPass();
        const uint32_t p = positions[next < positions.size() ? next : positions.size() - 1];
        ++next;
        status.order = p / 64;
        status.row = p % 64;
        return true;
    });
}
