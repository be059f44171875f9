/*
 * Interpolates a value along a list of keys and moves that list to and from JSON through a
 * FieldVisitor. The reader enforces strictly rising t, and the evaluation depends on that order
 * both to find the right segment and to divide by its width. Keys filled in directly by code skip
 * this check and must keep the order themselves.
 */
#include "engine/audio/audio_curve.h"

#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"

namespace bw {

float AudioCurve::Evaluate(float t) const {
    if (keys.empty()) {
        return 1.0f;
    }
    if (t <= keys.front().x) {
        return keys.front().y;
    }
    for (size_t i = 1; i < keys.size(); ++i) {
        const glm::vec2& next = keys[i];
        if (t <= next.x) {
            const glm::vec2& previous = keys[i - 1];
            // Strictly rising keys keep this divisor above zero. With keys (0.5, 0.4) and (1,
            // 0.1), t = 0.75 gives along = 0.5 and a result of 0.25.
            const float along = (t - previous.x) / (next.x - previous.x);
            return previous.y + along * (next.y - previous.y);
        }
    }
    return keys.back().y;
}

void CurveField(FieldVisitor& visitor, const char* name, AudioCurve& curve) {
    visitor.Custom(
        name,
        [&curve](nlohmann::json& out) {
            out = nlohmann::json::array();
            for (const glm::vec2& key : curve.keys) {
                out.push_back({key.x, key.y});
            }
        },
        [&curve](const nlohmann::json& in) {
            const char* expectation = "a curve [[t, value], ...] with t rising and values in 0..1";
            if (!in.is_array()) {
                throw FieldError::Expected(expectation, in);
            }
            // Collected in a local list, so a throw on a bad key leaves the curve as it was. An
            // empty array passes and gives a curve that evaluates to 1.
            std::vector<glm::vec2> keys;
            for (const nlohmann::json& key : in) {
                const bool pair = key.is_array() && key.size() == 2 && key[0].is_number() && key[1].is_number();
                if (!pair) {
                    throw FieldError::Expected(expectation, in);
                }
                const glm::vec2 read{key[0].get<float>(), key[1].get<float>()};
                const bool rising = keys.empty() || read.x > keys.back().x;
                if (!rising || read.y < 0.0f || read.y > 1.0f) {
                    throw FieldError::Expected(expectation, in);
                }
                keys.push_back(read);
            }
            curve.keys = std::move(keys);
        });
}

}  // namespace bw
