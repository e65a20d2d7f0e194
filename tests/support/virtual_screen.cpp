// virtual_screen.cpp - Xvfb (and openbox) for the tests that run the real show.
#include "support/virtual_screen.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// Starts a private X server, with a window manager on it when asked, and ends both again. The
// constructor's order matters: it reads the display number from the server's output, and only with
// that number can the manager be started and probed through commandOutput(). A wait that runs out
// leaves display_ empty or managed_ false, and ready() then answers false.
std::string commandOutput(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    pclose(pipe);
    return out;
}

bool onPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

VirtualScreen::VirtualScreen(bool windowManager)
{
    using std::chrono::seconds;
    server_ = std::make_unique<ChildProcess>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-screen", "0",
                                 std::to_string(Width) + "x" + std::to_string(Height) + "x24", "-nolisten", "tcp"},
        "", "", std::vector<EnvironmentChange>{});
    waitUntil(seconds(20), [&] {
        // The number is a line of its own among the server's messages.
        const std::string out = server_->output();
        // Only text ended by a newline counts, so a number still being written is not cut short:
        // "9" is passed over until "99" and its newline are there.
        for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = out.substr(start, end - start);
            if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                display_ = ":" + line;
        }
        // A server that has ended stops the wait early instead of using up the 20 seconds.
        return !display_.empty() || !server_->running();
    });
    if (display_.empty() || !windowManager)
        return;
    manager_ = std::make_unique<ChildProcess>("openbox", std::vector<std::string>{}, "", "",
                                              std::vector<EnvironmentChange>{{"DISPLAY", display_.c_str()}});
    managed_ = waitUntil(seconds(20), [&] {
        return commandOutput(x("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null")).find("window id") !=
               std::string::npos;
    });
}

VirtualScreen::~VirtualScreen()
{
    using std::chrono::seconds;
    // Both get their signal before either is waited for, so they shut down side by side; the
    // manager, a client of the server, is told first.
    if (manager_)
        manager_->sendSignal(SIGTERM);
    if (server_)
        server_->sendSignal(SIGTERM);
    if (manager_)
        manager_->waitForEnd(seconds(10));
    if (server_)
        server_->waitForEnd(seconds(10));
}

std::string VirtualScreen::describe() const
{
    return "Xvfb: " + server_->output() + (manager_ ? "\nopenbox: " + manager_->output() : "");
}

void VirtualScreen::stopServer()
{
    // SIGKILL cannot be caught, so the server ends abruptly; display_ keeps its number.
    server_->sendSignal(SIGKILL);
    server_->waitForEnd(std::chrono::seconds(10));
}
