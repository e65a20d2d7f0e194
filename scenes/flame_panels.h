// flame_panels.h - flame panels scene: two panels of rising sparks through a spring mesh.
#pragma once
#include <cstdint>

void flamePanelsInit();
void flamePanelsFrame();
void flamePanelsRelease();
