// song.h - the default song of the show, "Velkora".
//
// 33 orders of 64-row patterns at speed 6 and 125 BPM (0.12 s a row, 7.68 s
// an order, about 4:13 in all), in A minor, its sections cut where the
// show's scenes change, order 32 a tail that fades to silence.
#pragma once
#include "tools/assets/xm_writer.h"

XmModule makeSong();
