// os.h - what the operating system does its own way, behind one set of calls.
//
// Every text here is UTF-8: file names, folders, the environment's values
// and the command line. On POSIX systems that is what the system takes and
// gives (os_posix.cpp); on Windows the calls go through the system's wide
// (UTF-16) forms (os_windows.cpp), so that a folder such as "Bilder/ørvanth"
// or a user name with accents works whatever the system's code page.
// std::filesystem gives UTF-8 (path::string) on both, and takes it on both
// through std::filesystem::u8path (a path made from a plain std::string is
// read in the code page on Windows). The show's files are opened through
// sys::openFile (platform.h).
#pragma once
#include <string>
#include <vector>

namespace platform {

// The running program's own file, as an absolute path; empty when the
// system does not tell.
std::string programPath();

// The environment variable's value; false when it is not set.
bool environmentValue(const char* name, std::string& value);

// Standard input is a terminal (a console on Windows) that someone can type
// on. A file, a pipe or the null device is not, whatever the C library's
// isatty says (Windows counts NUL as a character device).
bool standardInputIsTerminal();

// Standard output passes bytes through unchanged (Windows would otherwise
// write each line feed as carriage return and line feed).
void binaryStandardOutput();

// The program's arguments in UTF-8 (argv itself on POSIX systems; on
// Windows the command line's wide form, since argv is in the code page).
std::vector<std::string> programArguments(int argc, char** argv);

// Removes a file; false (errno set) when it cannot.
bool removeFile(const std::string& path);

// The folder exists and takes new files; false (errno set) otherwise.
bool folderIsWritable(const std::string& path);

}  // namespace platform
