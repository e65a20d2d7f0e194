// ring_tube.cpp - ring-path tube scene. (not drawn yet).
#include "scenes/ring_tube.h"

void ringTubeInit() {}
void ringTubeFrame() {}
void ringTubeRelease() {}
