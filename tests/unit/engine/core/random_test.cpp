/*
 * Checks the seeded random generator that the game and its effects draw from: repeatable
 * sequences, exact output bits, range limits and uniform spread. Random holds its state in
 * statics, so the fixture seeds it before each test, and tests that compare sequences seed again
 * right before drawing. An extra draw from the same stream would shift what follows, so the order
 * of calls matters.
 */
#include "engine/core/random.h"

#include <climits>
#include <cmath>
#include <set>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

namespace bw {

namespace {

// Mixes three kinds of draw so that a comparison also notices if one of them starts using a
// different number of generator outputs, since that would shift the values after it.
std::vector<float> MixedDraws() {
    std::vector<float> draws;
    for (int i = 0; i < 50; ++i) {
        draws.push_back(static_cast<float>(Random::Range(0, 100)));
        draws.push_back(Random::Range(0.08f, 0.2f));
        draws.push_back(Random::InsideUnitSphere().y);
    }
    return draws;
}

}  // namespace

class RandomTest : public ::testing::Test {
protected:
    // With a fixed seed the statistical checks below see the same numbers on each run, so they
    // can't fail by chance now and then.
    void SetUp() override { Random::Seed(20240611); }
};

TEST_F(RandomTest, TheSameSeedGivesTheSameSequence) {
    Random::Seed(7);
    const std::vector<float> first = MixedDraws();
    Random::Seed(7);
    EXPECT_EQ(MixedDraws(), first);
    Random::Seed(8);
    EXPECT_NE(MixedDraws(), first);
}

TEST_F(RandomTest, TheGeneratorIsPcg32) {
    // The published first outputs of PCG32 seeded with 42 on stream 54; a build that differs
    // here would replay a recorded run differently.
    Random::Seed(42);
    const std::vector<uint32_t> expected = {0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    std::vector<uint32_t> drawn;
    for (size_t i = 0; i < expected.size(); ++i) {
        drawn.push_back(Random::NextBits());
    }
    EXPECT_EQ(drawn, expected);
}

TEST_F(RandomTest, IntegerRangeExcludesItsMaximum) {
    struct Case {
        int min;
        int max;
    };
    for (const Case& c : {Case{0, 4}, Case{-3, 3}, Case{5, 6}, Case{0, 100}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
        // For 5 to 6 the set must end with the single value 5, for -3 to 3 with the six values
        // from -3 to 2.
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            const int value = Random::Range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            seen.insert(value);
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.max - c.min));  // every value comes up
    }
    // The width of this range, 2^32 - 1, does not fit in an int, so it has to be computed without
    // signed overflow.
    for (int i = 0; i < 1000; ++i) {
        const int value = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(value, INT_MAX);
    }
    // An empty or reversed range gives back its minimum.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST_F(RandomTest, FloatsIncludeBothEnds) {
    EXPECT_EQ(Random::ValueFromBits(0u), 0.0f);
    EXPECT_EQ(Random::ValueFromBits(0xFFu), 0.0f);  // only the top 24 bits count
    EXPECT_EQ(Random::ValueFromBits(0xFFFFFFFFu), 1.0f);
    EXPECT_EQ(Random::Range(0.3f, 0.3f), 0.3f);

    struct Case {
        float a;
        float b;
    };
    // The last pair runs downwards, from 2 to -2, which is why the limits are sorted before the
    // check.
    for (const Case& c : {Case{0.08f, 0.2f}, Case{0.9f, 1.1f}, Case{-1.0f, 1.0f}, Case{15.0f, 45.0f}, Case{2.0f, -2.0f}}) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b);
        const float low = std::min(c.a, c.b);
        const float high = std::max(c.a, c.b);
        for (int i = 0; i < 5000; ++i) {
            const float value = Random::Range(c.a, c.b);
            ASSERT_GE(value, low);
            ASSERT_LE(value, high);
        }
    }

    double sum = 0.0;
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        sum += Random::Value();
    }
    EXPECT_NEAR(sum / draws, 0.5, 0.01);
}

TEST_F(RandomTest, PointsAreUniformInsideTheUnitBallAndDisc) {
    // Uniform in the ball: length^3 is uniform on [0, 1]; in the disc: length^2 is.
    const int draws = 20000;
    double ballSum = 0.0;
    double discSum = 0.0;
    for (int i = 0; i < draws; ++i) {
        const float ball = glm::length(Random::InsideUnitSphere());
        const float disc = glm::length(Random::InsideUnitCircle());
        ASSERT_LE(ball, 1.0f + 1e-6f);
        ASSERT_LE(disc, 1.0f + 1e-6f);
        ballSum += std::pow(ball, 3.0);
        discSum += std::pow(disc, 2.0);
    }
    // A uniform value on [0, 1] has mean 0.5 and standard deviation 0.289, so the mean of 20000
    // draws strays by about 0.002, and the tolerance leaves five times that.
    EXPECT_NEAR(ballSum / draws, 0.5, 0.01);
    EXPECT_NEAR(discSum / draws, 0.5, 0.01);
}

TEST_F(RandomTest, EffectDrawsComeFromASecondSeededStreamAndLeaveTheFirstAsItWas) {
    Random::Seed(5);
    const std::vector<float> game = MixedDraws();

    Random::Seed(5);
    std::vector<uint32_t> effects;
    {
        const Random::EffectDraws outer;
        const Random::EffectDraws nested;  // a nested scope changes nothing
        for (int i = 0; i < 20; ++i) {
            effects.push_back(Random::NextBits());
        }
    }
    // There is no new seed here: the game's draws must start where the seed left them, although 20
    // effect draws came in between.
    EXPECT_EQ(MixedDraws(), game) << "the game's stream did not move";

    // The effects' stream is seeded along with the game's, and differs from it.
    Random::Seed(5);
    std::vector<uint32_t> again;
    {
        const Random::EffectDraws scope;
        for (int i = 0; i < 20; ++i) {
            again.push_back(Random::NextBits());
        }
    }
    EXPECT_EQ(again, effects);
    Random::Seed(5);
    std::vector<uint32_t> gameBits;
    for (int i = 0; i < 20; ++i) {
        gameBits.push_back(Random::NextBits());
    }
    EXPECT_NE(gameBits, effects);
}

}  // namespace bw
