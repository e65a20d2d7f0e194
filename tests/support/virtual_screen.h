// virtual_screen.h - a real X server (Xvfb) of a test's own, and commands run against it.
//
// The server takes a free display number (-displayfd) and is ended with
// the object; with a window manager, openbox runs on it as well, and the
// screen is ready once openbox has said it manages the screen.
#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "support/child_process.h"

// What a shell command writes to its standard output.
std::string commandOutput(const std::string& command);
bool onPath(const char* program);

class VirtualScreen {
public:
    static constexpr int Width = 1400;
    static constexpr int Height = 900;

    explicit VirtualScreen(bool windowManager);
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen&) = delete;
    VirtualScreen& operator=(const VirtualScreen&) = delete;

    bool ready() const { return !display_.empty() && (!manager_ || managed_); }
    std::string describe() const;
    const std::string& display() const { return display_; }
    // A command run against this server.
    std::string x(const std::string& command) const { return "DISPLAY=" + display_ + " " + command; }
    void stopServer();

    template <typename Condition>
    static bool waitUntil(std::chrono::milliseconds limit, Condition condition)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }

private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> manager_;
    std::string display_;
    bool managed_ = false;
};
