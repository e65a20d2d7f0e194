// usage.h - what `orvanth --help` and `orvanth --version` print.
#pragma once

// When the argument is --help or --version, prints the usage (the keys, the
// environment variables and the exit statuses) or the version on standard
// output and returns true: the show then ends with status 0 without asking
// for a sound device. Any other argument keeps its meaning (the sound
// dialogue), and false is returned.
bool printHelpOrVersion(const char* argument);
