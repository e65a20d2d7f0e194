// child_process.h - the real orvanth binary, or any program, as a child process.
//
// The end-to-end tests start build/orvanth in a scratch directory with
// chosen environment variables and standard input, do things to it while it
// runs (keys, screenshots, a destroyed window, a signal) and then wait for
// its end with a time limit. Standard output and error are collected
// together by a thread as they come. A process still running when the
// object goes is killed.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct EnvironmentChange {
    std::string name;
    const char* value;  // null: unset
};

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
                 const std::string& input, const std::vector<EnvironmentChange>& environment);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // True once the text has appeared on the output, false after the limit.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit);
    // True once the process has ended (status or signal then known); false
    // after the limit, the process then being killed.
    bool waitForEnd(std::chrono::milliseconds limit);
    void sendSignal(int number);

    std::string output() const;
    bool running() { return pid_ > 0 && !reap(false); }
    int status() const { return status_; }        // exit status, -1 when a signal ended it
    int signalNumber() const { return signal_; }  // 0 unless a signal ended it

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    int outputFd_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::string output_;
    bool ended_ = false;
    int status_ = -1;
    int signal_ = 0;
};

// Called in a forked child: it is killed when the test process ends.
void dieWithParent();

// build/orvanth, as the end-to-end tests start it.
std::string showBinary();
