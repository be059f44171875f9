#pragma once
// The game clock. One per process, advanced once per frame by the frame loop; the game is
// single-threaded, so the clock is plain static state that every component reads.
//
// Precision: the clock is kept in double and published as float each frame. Game code compares
// float timers against `time` (the usual engine convention); accumulating in double means the
// float it sees is always the correctly rounded total, with no drift from summing floats over
// hours of play. Code that needs more than float precision reads `timeAsDouble`.

#include <cstdint>

namespace bw {

class Time {
public:
    // Read by game code.
    static inline float time = 0.0f;               // scaled game seconds since start
    static inline float deltaTime = 0.0f;          // scaled duration of this frame
    static inline float unscaledTime = 0.0f;       // game seconds since start, ignoring timeScale
    static inline float unscaledDeltaTime = 0.0f;  // this frame's duration, ignoring timeScale
    static inline double timeAsDouble = 0.0;
    static inline double unscaledTimeAsDouble = 0.0;
    static inline int64_t frameCount = 0;          // frames advanced so far; the first frame is 1

    // Set by game code and the frame loop.
    static inline float timeScale = 1.0f;          // 0 pauses the game clock; 2 runs it twice as fast
    static inline float fixedDeltaTime = 1.0f / 50.0f;
    // Longest frame the clock accepts: a stall (debugger, loading) does not jump the game ahead.
    // Headless simulation may raise it to step in large frames.
    static inline float maximumDeltaTime = 1.0f / 3.0f;
    // Longest stretch of game time one update covers. The frame loop cuts a longer frame (a high
    // time scale, a slow device, a stall) into equal steps no longer than this, each a frame of
    // its own without drawing, so timers shorter than a frame, like a worker's build cycle, still
    // see every moment they wait for.
    static inline float maximumStepDeltaTime = 1.0f / 30.0f;
    // At most this many steps a frame; a frame that would need more is shortened, as a stall is.
    static inline int maximumStepsPerFrame = 1000;

    // Called by the frame loop once at the start of every frame with the measured (or, headless,
    // the fixed) frame time. The frame time is clamped to [0, maximumDeltaTime]; then
    // unscaled += dt, deltaTime = dt * timeScale, time += deltaTime, ++frameCount.
    static void Advance(float unscaledFrameSeconds);

    // How the frame loop runs a frame of this measured (or fixed) length: clamped as Advance
    // clamps it, shortened to maximumStepsPerFrame steps at most, then cut into the fewest equal
    // steps of at most maximumStepDeltaTime of game time. The loop calls Advance(stepSeconds)
    // once per step. A frame that needs no cutting is one step of the clamped frame time.
    struct FrameSteps {
        int count = 1;
        float stepSeconds = 0.0f;  // unscaled
    };
    static FrameSteps SplitFrame(float unscaledFrameSeconds);

    // Number of fixed steps of fixedDeltaTime (in game time) that fell due in this frame.
    // The remainder carries over, so over many frames steps x fixedDeltaTime tracks game time.
    static int FixedSteps();

    // Wall-clock seconds since the process started, read now (not sampled at the frame start).
    static double WallClockSeconds();

    // Back to the start of time with default settings (tests, new simulation runs).
    static void Reset();

private:
    static inline double fixedAccumulator = 0.0;
    static inline int fixedStepsThisFrame = 0;
};

}  // namespace bw
