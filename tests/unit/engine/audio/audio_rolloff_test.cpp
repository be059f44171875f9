// How loud a source is for its distance: the curve between its keys and beyond them, the three
// roll-off modes up to and past the maximum distance, and the scene form of a curve.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_curve.h"
#include "engine/audio/audio_source.h"
#include "engine/core/field_visitor.h"

namespace bw::testing {
namespace {

TEST(AudioCurve, RunsStraightBetweenItsKeysAndFlatBeyondThem) {
    // Each key is a pair of t and value, in rising t.
    const AudioCurve curve{{{0.2f, 1.0f}, {0.5f, 0.4f}, {1.0f, 0.1f}}};
    struct Case {
        float t;
        float value;
    };
    // 0.35 is halfway between the keys at 0.2 and 0.5, so the value is halfway from 1.0 to 0.4,
    // which is 0.7. In the same way 0.75 gives 0.25. Before the first key and after the last the
    // end values hold.
    const Case cases[] = {{-1.0f, 1.0f}, {0.0f, 1.0f}, {0.2f, 1.0f}, {0.35f, 0.7f},
                          {0.5f, 0.4f},  {0.75f, 0.25f}, {1.0f, 0.1f}, {3.0f, 0.1f}};
    for (const Case& each : cases) {
        EXPECT_NEAR(curve.Evaluate(each.t), each.value, 1e-6f) << each.t;
    }
    EXPECT_EQ(AudioCurve{}.Evaluate(0.5f), 1.0f) << "no keys: no fading";
}

TEST(AudioRolloff, EachModeFadesWithDistanceUpToTheMaximum) {
    AudioSource source;
    source.spatialBlend = 1.0f;
    source.minDistance = 2.0f;
    source.maxDistance = 10.0f;
    source.customRolloffCurve.keys = {{0.0f, 1.0f}, {1.0f, 0.2f}};
    struct Case {
        AudioRolloffMode mode;
        float distance;
        float gain;
    };
    // With a minimum of 2 and a maximum of 10, logarithmic gain is 2 / distance, so 0.5 at 4 and
    // 0.2 from 10 on. Linear gain at 6 is (10 - 6) / (10 - 2) = 0.5. The custom curve is read at
    // distance / maximum: 5 / 10 = 0.5, halfway from 1.0 to 0.2, gives 0.6.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 1.0f, 1.0f},   // inside the minimum distance
        {AudioRolloffMode::Logarithmic, 4.0f, 0.5f},
        {AudioRolloffMode::Logarithmic, 10.0f, 0.2f},
        {AudioRolloffMode::Logarithmic, 100.0f, 0.2f},  // held at the maximum
        {AudioRolloffMode::Linear, 2.0f, 1.0f},
        {AudioRolloffMode::Linear, 6.0f, 0.5f},
        {AudioRolloffMode::Linear, 10.0f, 0.0f},
        {AudioRolloffMode::Linear, 50.0f, 0.0f},
        {AudioRolloffMode::Custom, 0.0f, 1.0f},
        {AudioRolloffMode::Custom, 5.0f, 0.6f},
        {AudioRolloffMode::Custom, 40.0f, 0.2f},  // the curve's end
    };
    for (const Case& each : cases) {
        source.rolloffMode = each.mode;
        EXPECT_NEAR(source.Rolloff(each.distance), each.gain, 1e-6f)
            << static_cast<int>(each.mode) << " at " << each.distance;
    }
    // The mode is still Custom from the last case, which gave 0.2 at this same distance, so the
    // blend alone makes the difference.
    source.spatialBlend = 0.0f;
    EXPECT_EQ(source.Rolloff(40.0f), 1.0f) << "a 2D source does not fade";
}

TEST(AudioCurve, SceneFilesWriteItsKeysAndBadCurvesAreRefused) {
    AudioCurve curve;
    const nlohmann::json good = {{"fade", {{0, 1}, {0.5, 0.25}, {1, 0}}}};
    JsonFieldReader reader(good, JsonFieldReader::Pass::Values);
    CurveField(reader, "fade", curve);
    ASSERT_EQ(curve.keys.size(), 3u);
    EXPECT_EQ(curve.keys[1], glm::vec2(0.5f, 0.25f));

    PathReferenceEncoder paths;
    JsonFieldWriter writer(paths);
    CurveField(writer, "fade", curve);
    // The same CurveField call reads and writes, depending on the visitor. JSON numbers compare by
    // value, so 0 equals 0.0, and 0.5 and 0.25 survive the trip through float exactly.
    EXPECT_EQ(writer.Result()["fade"], good["fade"]);

    // In the last case the braces build an object with the key "near", not an array of pairs.
    const nlohmann::json bad[] = {
        {{"fade", 1}},
        {{"fade", {{0, 1}, {0, 0.5}}}},    // t does not rise
        {{"fade", {{0, 1.5}}}},            // louder than the clip
        {{"fade", {{0, 1, 2}}}},           // not a pair
        {{"fade", {{"near", 1}}}},
    };
    for (const nlohmann::json& fields : bad) {
        JsonFieldReader badReader(fields, JsonFieldReader::Pass::Values);
        EXPECT_THROW(CurveField(badReader, "fade", curve), FieldError) << fields.dump();
    }
}

}  // namespace
}  // namespace bw::testing
