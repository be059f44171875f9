/*
 * Turns measured frame lengths into game time. SplitFrame plans how many equal steps a frame
 * needs, and Advance, run once per step, moves the scaled and unscaled totals, the frame count and
 * the fixed-step remainder. Both use the same two clamping helpers, so a plan and its steps agree
 * as long as the settings do not change in between.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point processStart = Clock::now();

float ClampedFrame(float unscaledFrameSeconds) {
    // NaN compares false everywhere, so it has to be caught before the clamp.
    if (std::isnan(unscaledFrameSeconds)) {
        return 0.0f;
    }
    return std::clamp(unscaledFrameSeconds, 0.0f, std::max(Time::maximumDeltaTime, 0.0f));
}

float ClampedScale() {
    return std::isnan(Time::timeScale) ? 0.0f : std::max(Time::timeScale, 0.0f);
}

}  // namespace

void Time::Advance(float unscaledFrameSeconds) {
    const float frame = ClampedFrame(unscaledFrameSeconds);
    const float scale = ClampedScale();

    unscaledDeltaTime = frame;
    unscaledTimeAsDouble += frame;
    unscaledTime = static_cast<float>(unscaledTimeAsDouble);

    deltaTime = frame * scale;
    timeAsDouble += deltaTime;
    time = static_cast<float>(timeAsDouble);

    ++frameCount;

    fixedStepsThisFrame = 0;
    // With fixedDeltaTime at zero or below no steps fall due, and the remainder is left as it was.
    if (fixedDeltaTime > 0.0f) {
        fixedAccumulator += deltaTime;
        const double step = fixedDeltaTime;
        // With a step of 0.02, 0.05 accumulated seconds give two steps and leave 0.01 for later
        // frames.
        const double steps = std::floor(fixedAccumulator / step);
        fixedAccumulator = std::max(fixedAccumulator - steps * step, 0.0);
        fixedStepsThisFrame = static_cast<int>(std::min(steps, 1.0e6));
    }
}

Time::FrameSteps Time::SplitFrame(float unscaledFrameSeconds) {
    FrameSteps steps;
    steps.stepSeconds = ClampedFrame(unscaledFrameSeconds);
    const double gameSeconds = static_cast<double>(steps.stepSeconds) * ClampedScale();
    const double longestStep = maximumStepDeltaTime;
    // Written as a negation so that a NaN limit also gives a single step. A paused clock has zero
    // game seconds and returns here, so the division by the scale below never meets zero.
    if (!(longestStep > 0.0) || gameSeconds <= longestStep) {
        return steps;
    }
    const int mostSteps = std::max(maximumStepsPerFrame, 1);
    const double needed = std::ceil(gameSeconds / longestStep);
    if (needed > mostSteps) {
        // Too long to catch up on in one frame: the rest of it is dropped, as a stall beyond
        // maximumDeltaTime is.
        steps.count = mostSteps;
        steps.stepSeconds = static_cast<float>(longestStep / ClampedScale());
        return steps;
    }
    // A 0.05 s frame at scale 1 with a limit of 1/30 needs ceil(1.5) = 2 steps of 0.025 s.
    steps.count = static_cast<int>(needed);
    steps.stepSeconds = static_cast<float>(steps.stepSeconds / needed);
    return steps;
}

int Time::FixedSteps() {
    return fixedStepsThisFrame;
}

double Time::WallClockSeconds() {
    const std::chrono::duration<double> since = Clock::now() - processStart;
    return since.count();
}

void Time::Reset() {
    time = 0.0f;
    deltaTime = 0.0f;
    unscaledTime = 0.0f;
    unscaledDeltaTime = 0.0f;
    timeAsDouble = 0.0;
    unscaledTimeAsDouble = 0.0;
    frameCount = 0;
    timeScale = 1.0f;
    fixedDeltaTime = 1.0f / 50.0f;
    maximumDeltaTime = 1.0f / 3.0f;
    maximumStepDeltaTime = 1.0f / 30.0f;
    maximumStepsPerFrame = 1000;
    fixedAccumulator = 0.0;
    fixedStepsThisFrame = 0;
}

}  // namespace bw
