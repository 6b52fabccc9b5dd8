#pragma once
#include <cstdint>

namespace qf {

// The clock as game code reads it. Inside a physics step, deltaTime is the fixed step.
struct Time {
    float deltaTime = 0;  // scaled frame time
    float unscaledDeltaTime = 0;
    float fixedDeltaTime = 0.02f;
    double time = 0;  // scaled game time since start, at the start of the frame
    double unscaledTime = 0;
    double realtimeSinceStartup = 0;
    float timeScale = 1;
    int targetFrameRate = -1;     // -1: as fast as the display allows
    float lastFrameDuration = 0;  // measured wall-clock duration of the previous frame
    // Wall-clock seconds a frame-rate cap asks to pass before the next frame; the loop that
    // drives the frames waits, never the frame itself. Cleared at the start of each frame.
    double waitBeforeNextFrame = 0;
    float maximumDeltaTime = 1.0f / 3.0f;
    int64_t frameCount = 0;
};

}  // namespace qf
