// child_process.cpp - child processes of the end-to-end tests.
#include "support/child_process.h"

#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// A test that dies (a sanitizer's abort, a time limit) takes its servers
// and shows with it rather than leaving them running.
void dieWithParent()
{
#ifdef __linux__
    // The setting survives execvp, so it still holds for the program started afterwards, but
    // children which that program forks don't inherit it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& dir, const std::string& input,
                           const std::vector<EnvironmentChange>& environment)
{
    // Index 0 is the read end, index 1 the write end. If either pipe fails, pid_ stays -1, and the
    // other methods take that as never started.
    int in[2], out[2];
    if (pipe(in) != 0)
        return;
    if (pipe(out) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        dieWithParent();
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        // Once copied to 0, 1 and 2 the originals must go: a write end of its own input pipe left
        // open here would keep the child from ever seeing end of input.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (!dir.empty() && chdir(dir.c_str()) != 0)
            _exit(100);
        for (const EnvironmentChange& change : environment) {
            if (change.value)
                setenv(change.name.c_str(), change.value, 1);
            else
                unsetenv(change.name.c_str());
        }
        // execvp takes pointers to mutable characters, so the arguments are copied; the list
        // begins with the program's name and must end with a null pointer.
        std::vector<std::string> copies = args;
        std::vector<char*> argv;
        std::string name = program;
        argv.push_back(name.data());
        for (std::string& a : copies)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp(program.c_str(), argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers
        // inherited from the test process.
        _exit(101);
    }
    close(in[0]);
    // The reader sees end of file only when no write end is left, so the parent gives up its own.
    close(out[1]);
    outputFd_ = out[0];
    if (pid_ < 0) {
        close(in[1]);
        return;
    }
    if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
        // The child may have ended already; its output tells.
    }
    close(in[1]);
    reader_ = std::thread([this] {
        char buffer[4096];
        for (;;) {
            const ssize_t got = read(outputFd_, buffer, sizeof buffer);
            if (got <= 0)
                break;
            // The lock covers just the append, so output() never waits for a blocked read.
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buffer, static_cast<size_t>(got));
        }
    });
}

ChildProcess::~ChildProcess()
{
    if (pid_ > 0 && !ended_) {
        kill(pid_, SIGKILL);
        reap(true);
    }
    // Joining comes before closing because the thread is still reading outputFd_.
    if (reader_.joinable())
        reader_.join();
    if (outputFd_ >= 0)
        close(outputFd_);
}

bool ChildProcess::reap(bool block)
{
    // An ended child can be waited for only once, so later calls answer from ended_.
    if (pid_ <= 0 || ended_)
        return ended_;
    int wstatus = 0;
    const pid_t r = waitpid(pid_, &wstatus, block ? 0 : WNOHANG);
    if (r != pid_)
        return false;
    ended_ = true;
    // Exit code 3 gives status_ 3 and signal_ 0; a SIGKILL leaves status_ at -1 and sets signal_
    // to 9.
    if (WIFEXITED(wstatus))
        status_ = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        signal_ = WTERMSIG(wstatus);
    return true;
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (output().find(text) != std::string::npos)
            return true;
        // One last look, as the text may have arrived since the check above.
        if (std::chrono::steady_clock::now() >= end || reap(false))
            return output().find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool ChildProcess::waitForEnd(std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!reap(false)) {
        // Without a process reap() would stay false, so this returns at once instead of using up
        // the limit.
        if (pid_ <= 0)
            return false;
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid_, SIGKILL);
            reap(true);
            if (reader_.joinable())
                reader_.join();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The output is complete once the pipe's last writer has gone.
    if (reader_.joinable())
        reader_.join();
    return true;
}

void ChildProcess::sendSignal(int number)
{
    // After reaping, the system may give the number to another process, so nothing is sent then.
    if (pid_ > 0 && !ended_)
        kill(pid_, number);
}

std::string ChildProcess::output() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string showBinary()
{
    return std::string(ORVANTH_BINARY_DIR) + "/orvanth";
}
