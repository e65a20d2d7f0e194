// common_folders.cpp - the user's own folders, the same on every platform.
//
// The pictures folder follows the desktop's convention: the environment's
// XDG_PICTURES_DIR, else the one the desktop recorded in
// $XDG_CONFIG_HOME/user-dirs.dirs (a localised name such as ~/Bilder lives
// only there), else ~/Pictures, else the home folder itself. Only folders
// that exist count: a dump is never written into a folder made up for it.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/platform.h"

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Relative names would depend on the folder the show was started in.
bool isFolder(const std::string& path)
{
    struct stat info;
    return !path.empty() && path[0] == '/' && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The XDG_PICTURES_DIR line of user-dirs.dirs: "$HOME/yyy" or "/yyy", with
// backslash escapes; any other form is not the file's and is ignored.
std::string recordedPicturesFolder(const std::string& home)
{
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/')
        config = home.empty() ? std::string() : home + "/.config";
    if (config.empty())
        return std::string();
    std::ifstream file(config + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    std::string line;
    std::string found;
    while (std::getline(file, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value;
        bool closed = false;
        for (size_t i = key.size(); i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed)
            continue;
        if (value.compare(0, 6, "$HOME/") == 0 && !home.empty())
            found = home + value.substr(5);
        else if (value == "$HOME")
            found = home;
        else if (!value.empty() && value[0] == '/')
            found = value;
    }
    return found;
}

}  // namespace

namespace sys {

std::string picturesFolder()
{
    const std::string home = environment("HOME");
    const std::string candidates[] = {
        environment("XDG_PICTURES_DIR"),
        recordedPicturesFolder(home),
        home.empty() ? std::string() : home + "/Pictures",
        home,
    };
    for (const std::string& folder : candidates)
        if (isFolder(folder))
            return folder;
    return std::string();
}

}  // namespace sys
