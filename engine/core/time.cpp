#include "engine/core/time.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace bw {

namespace {

using Clock = std::chrono::steady_clock;

const Clock::time_point processStart = Clock::now();

}  // namespace

void Time::Advance(float unscaledFrameSeconds) {
    const float frame = std::clamp(unscaledFrameSeconds, 0.0f, std::max(maximumDeltaTime, 0.0f));
    const float scale = std::max(timeScale, 0.0f);

    unscaledDeltaTime = frame;
    unscaledTimeAsDouble += frame;
    unscaledTime = static_cast<float>(unscaledTimeAsDouble);

    deltaTime = frame * scale;
    timeAsDouble += deltaTime;
    time = static_cast<float>(timeAsDouble);

    ++frameCount;
    realtimeSinceStartup = WallClockSeconds();

    fixedStepsThisFrame = 0;
    if (fixedDeltaTime > 0.0f) {
        fixedAccumulator += deltaTime;
        const double step = fixedDeltaTime;
        const double steps = std::floor(fixedAccumulator / step);
        fixedAccumulator = std::max(fixedAccumulator - steps * step, 0.0);
        fixedStepsThisFrame = static_cast<int>(std::min(steps, 1.0e6));
    }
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
    realtimeSinceStartup = WallClockSeconds();
    timeScale = 1.0f;
    fixedDeltaTime = 1.0f / 50.0f;
    maximumDeltaTime = 1.0f / 3.0f;
    fixedAccumulator = 0.0;
    fixedStepsThisFrame = 0;
}

}  // namespace bw
