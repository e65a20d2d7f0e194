// song.h - the default song of the show, "Velkora".
//
// 33 orders of 64-row patterns at speed 6 and 125 BPM (0.12 s a row, 7.68 s
// an order, about 4:13 in all), in A minor, its sections cut where the
// show's scenes change; the last chord falls on order 31 row 32, where the
// show ends, and rings out within that order; order 32 is a silent tail.
#pragma once
#include "tools/assets/xm_writer.h"

XmModule makeSong();
