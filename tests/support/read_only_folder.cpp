// read_only_folder.cpp - a child process in a folder that refuses writes.
#include "support/read_only_folder.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/scratch_dir.h"

namespace {

// The child's exit status when the folder could not be made read-only.
constexpr int CannotMakeFolder = 77;

// Runs in the child. The message's opening words and the exit status together tell
// runInReadOnlyFolder that the body never ran. _exit does not flush stdio, hence the fflush before
// it.
[[noreturn]] void cannotMakeFolder(const char* step)
{
    std::printf("no read-only folder: %s: %s\n", step, std::strerror(errno));
    std::fflush(stdout);
    _exit(CannotMakeFolder);
}

void makeCurrentFolderReadOnly(const std::string& folder)
{
    if (geteuid() == 0) {
        // The child gets its own mount namespace, so the tmpfs disappears with the child and needs
        // no unmounting.
        if (unshare(CLONE_NEWNS) != 0)
            cannotMakeFolder("unshare");
        // Keep the mount below from reaching the parent's namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            cannotMakeFolder("private mounts");
        if (mount("orvanth-read-only", folder.c_str(), "tmpfs", MS_RDONLY | MS_NOSUID | MS_NODEV, "size=64k") != 0)
            cannotMakeFolder("mount");
    } else if (chmod(folder.c_str(), 0555) != 0) {
        cannotMakeFolder("chmod");
    }
    // Has to follow the mount: entering earlier would leave the child in the writable directory
    // underneath the tmpfs.
    if (chdir(folder.c_str()) != 0)
        cannotMakeFolder("chdir");
}

}  // namespace

ReadOnlyRun runInReadOnlyFolder(const std::function<int()>& body)
{
    ReadOnlyRun run;
    std::string pattern = (std::filesystem::temp_directory_path() / "orvanth-read-only-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return run;
    const std::string base = pattern;
    run.folder = base + "/folder";
    const std::string outName = base + "/stdout.txt", errName = base + "/stderr.txt";
    // The two capture files lie beside this folder, not in it, so they stay writable.
    std::filesystem::create_directory(run.folder);

    // Text still buffered at the fork would be copied into the child and written a second time.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open(outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0)
            _exit(CannotMakeFolder);
        // From here on the child's printf output, cannotMakeFolder's message included, lands in
        // the capture files.
        dup2(out, 1);
        dup2(err, 2);
        makeCurrentFolderReadOnly(run.folder);
        const int status = body();
        std::fflush(stdout);
        std::fflush(stderr);
        std::exit(status);
    }
    int wstatus = 0;
    waitpid(child, &wstatus, 0);
    run.output = readBytes(outName);
    run.errors = readBytes(errName);
    run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // Both signs are needed: a body that itself returns 77 still counts as having run. The
    // compared text is 20 characters long.
    run.ran = !(run.status == CannotMakeFolder && run.output.compare(0, 20, "no read-only folder:") == 0);

    std::error_code ignored;
    // Gives back the write permission that the chmod branch took away; the error code keeps a
    // failed cleanup from throwing.
    std::filesystem::permissions(run.folder, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(base, ignored);
    return run;
}
