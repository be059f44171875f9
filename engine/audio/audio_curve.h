#pragma once
// AudioCurve: a curve of keys (t, value) with t rising, straight lines between the keys. An
// AudioSource's custom roll-off is one, over the distance to the listener divided by the
// source's maximum distance.
//
//   AudioCurve fade{{{0.0f, 1.0f}, {0.5f, 0.4f}, {1.0f, 0.1f}}};
//   fade.Evaluate(0.25f);   // 0.7
//
// Scene files write it as its keys: [[0, 1], [0.5, 0.4], [1, 0.1]].

#include <vector>

#include <glm/vec2.hpp>

namespace bw {

class FieldVisitor;

struct AudioCurve {
    std::vector<glm::vec2> keys;  // (t, value), t strictly rising

    // The value at t: the first key's value before it, the last key's after it, 1 for a curve
    // without keys.
    float Evaluate(float t) const;
};

// An AudioCurve field: [[t, value], ...] with t strictly rising and every value in [0, 1].
void CurveField(FieldVisitor& visitor, const char* name, AudioCurve& curve);

}  // namespace bw
