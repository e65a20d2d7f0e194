// scene_frames.h - the show set up as it runs, and one frame of each scene.
//
// Shared by the benchmarks (scenes_bench.cpp on Google Benchmark, and
// scene_times.cpp, which times the same frames natively and in a browser).
// Each frame routine is called in steady state: after its first call, with
// the scene's own state advancing from call to call.
#pragma once

struct SceneFrame {
    const char* name;
    void (*frame)();
};

// One per entry of the scene table, in its order. A function, made on its
// first call: the benchmarks register the frames while the program's
// statics are being set up, in an order no file decides.
const SceneFrame* sceneFrames();
extern const int SceneFrameCount;

// The headless display, the pictures from the data directory, every
// scene's tables. False when the data is missing or unusable.
bool setUpShow(const char* dataDirectory);
