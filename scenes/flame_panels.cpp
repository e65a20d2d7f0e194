// flame_panels.cpp - flame panels scene: two panels of rising sparks through a spring mesh. (not drawn yet).
#include "scenes/flame_panels.h"

void flamePanelsInit() {}
void flamePanelsFrame() {}
void flamePanelsRelease() {}
