// read_only_folder.h - runs code in a child process whose current folder
// truly refuses new files.
//
// Tests run as root here, and permission bits do not stop root, so the
// folder is an empty tmpfs mounted read-only in a mount namespace of the
// child's own (the kernel then answers EROFS to anyone). Without root the
// folder is simply made read-only (mode 0555). The child's standard output
// and error are captured.
#pragma once
#include <functional>
#include <string>

struct ReadOnlyRun {
    bool ran = false;       // false: no read-only folder could be made (see output)
    int status = -1;        // the body's result, or -1 when the child did not exit normally
    std::string folder;     // the read-only folder's path
    std::string output;     // standard output
    std::string errors;     // standard error
};

// The body's result becomes the child's exit status.
ReadOnlyRun runInReadOnlyFolder(const std::function<int()>& body);
