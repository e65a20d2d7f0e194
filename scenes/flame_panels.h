// flame_panels.h - flame panels scene: two panels of rising sparks through a spring mesh.
//
// The section at MusicPosition 640-767: a white band with a blue and an
// orange stripe and two black frames, and inside the frames two 160x200
// panels showing the same glow field, one through a white-to-orange ramp and
// one through a white-to-blue ramp. The glow lives in three byte fields
// (heat, risen, cooling) and every other frame is resampled through an 11x13
// spring mesh that shears the rising trails.
#pragma once
#include <cstdint>

// Builds the two ramps, then the initial fields, the cooling map and the mesh.
void flamePanelsInit();
// Back to the show's start: the initial fields, cooling map and mesh again,
// clock 0, one spark, no warp.
void flamePanelsRewind();
// The timeline enters the scene: the backdrop.
void flamePanelsEnter();
// One frame: rise, feedback, panels, sparks.
void flamePanelsFrame();
// Nothing to free: all storage is static.
void flamePanelsRelease();

// ---- For tests ----------------------------------------------------------------
constexpr int FlameFieldWidth = 160;
constexpr int FlameFieldHeight = 200;
constexpr int FlameFieldCells = FlameFieldWidth * FlameFieldHeight;
constexpr int MeshColumns = 11;
constexpr int MeshRows = 13;

struct MeshNode {
    float x, y;    // position in field cells
    float vx, vy;  // velocity
};

struct RampEntry {
    uint8_t red, green, blue;
};

struct SparkPoint {
    int x, y;
};

struct FlamePanelsCounters {
    int flameClock;
    int sparkCount;
    int warpToggle;
};

// The three fields, 32000 bytes each, one after another in one block.
uint8_t* flamePanelsHeatField();
uint8_t* flamePanelsRisenField();
uint8_t* flamePanelsCoolingMap();
// Node (j, i) is at index i*MeshColumns + j.
MeshNode* flamePanelsSpringMesh();
const RampEntry* flamePanelsOrangeRamp();
const RampEntry* flamePanelsBlueRamp();
// The ramps as RGB565 words, as the panels are drawn.
const uint16_t* flamePanelsOrangeWords();
const uint16_t* flamePanelsBlueWords();
FlamePanelsCounters flamePanelsCounters();

// Top-left cell of spark `index` when the clock reads `clock` (clock + index <= 1212).
SparkPoint sparkPosition(int clock, int index);
// HeatField -> RisenField rows 0-197: neighbour average one row lower, minus cooling.
void risePass();
// One spring step of the interior nodes.
void meshStep();
// HeatField rows 0-191 resampled from the RisenField through the mesh.
void meshWarp();
// The 16x16 HeatField square of mesh cell (u, v).
void warpCell(int u, int v);
// Both panels drawn from the RisenField, in the form that draws.
void flamePanelsDrawPanels();
