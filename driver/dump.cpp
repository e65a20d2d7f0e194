// dump.cpp - screen dump (not written yet).
#include "driver/dump.h"

void dumpScreen(const char*) {}
