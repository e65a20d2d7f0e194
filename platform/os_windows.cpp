// os_windows.cpp - os.h, sys::openFile and sys::picturesFolder on Windows.
//
// The program speaks UTF-8; Windows speaks UTF-16 through its wide calls
// and a code page through everything else, so every name crosses here:
// file names are opened with _wfopen, the arguments are taken from the
// wide command line, the environment and the known folders are read in
// their wide forms, and each is turned into UTF-8 on the way in.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/os.h"
#include "platform/platform.h"

namespace {

std::wstring wide(const char* text)
{
    const int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring result(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, &result[0], length);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

std::string utf8(const wchar_t* text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return std::string();
    std::string result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    result.resize(static_cast<size_t>(length - 1));
    return result;
}

// A known folder of the user's that exists, in UTF-8; empty otherwise.
std::string knownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::string found;
    if (SHGetKnownFolderPath(id, 0, nullptr, &path) == S_OK) {
        std::error_code error;
        if (std::filesystem::is_directory(std::filesystem::path(path), error))
            found = utf8(path);
    }
    CoTaskMemFree(path);
    return found;
}

}  // namespace

namespace platform {

std::string programPath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0)
            return std::string();
        if (length < path.size()) {
            path.resize(length);
            return utf8(path.c_str());
        }
        path.resize(path.size() * 2);  // cut short: a long path
    }
}

bool environmentValue(const char* name, std::string& value)
{
    const std::wstring wideName = wide(name);
    std::wstring text(256, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), &text[0], static_cast<DWORD>(text.size()));
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND)
            return false;
        if (length < text.size()) {
            text.resize(length);
            value = utf8(text.c_str());
            return true;
        }
        text.resize(length);  // the size it needs, the terminator included
    }
}

// A console is a character device that answers to the console calls; NUL
// and a serial port are character devices that do not.
bool standardInputIsTerminal()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    return input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_CHAR &&
           GetConsoleMode(input, &mode) != 0;
}

void binaryStandardOutput()
{
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

std::vector<std::string> programArguments(int argc, char** argv)
{
    int count = 0;
    LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != argc) {
        LocalFree(arguments);
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> result;
    for (int i = 0; i < count; ++i)
        result.push_back(utf8(arguments[i]));
    LocalFree(arguments);
    return result;
}

bool removeFile(const std::string& path)
{
    return _wremove(wide(path.c_str()).c_str()) == 0;
}

bool folderIsWritable(const std::string& path)
{
    return _waccess(wide(path.c_str()).c_str(), 2) == 0;  // 2: write permission
}

}  // namespace platform

namespace sys {

FILE* openFile(const char* path, const char* mode)
{
    return _wfopen(wide(path).c_str(), wide(mode).c_str());
}

// The user's own Pictures folder (localised, or moved, as the user has it),
// else the user's profile folder.
std::string picturesFolder()
{
    const std::string pictures = knownFolder(FOLDERID_Pictures);
    return pictures.empty() ? knownFolder(FOLDERID_Profile) : pictures;
}

}  // namespace sys
