#pragma once
// The game's one random source. Everything random in the game draws from it, so seeding it makes
// a headless run replay exactly. The generator (PCG32) and the mapping to floats are our own
// integer arithmetic, so a seed gives the same numbers with every compiler and platform.
// Until Seed is called the source behaves as after Seed(0).

#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bw {

class Random {
public:
    static void Seed(uint32_t seed);

    // Uniform integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Uniform float between min and max, both ends included (either order).
    static float Range(float min, float max);
    // Uniform float in [0, 1], both ends included.
    static float Value();
    // Uniform point in the ball of radius 1 (length <= 1).
    static glm::vec3 InsideUnitSphere();
    // Uniform point in the disc of radius 1 (length <= 1).
    static glm::vec2 InsideUnitCircle();

    // The next raw 32 bits.
    static uint32_t NextBits();
    // The mapping Value uses: the top 24 bits over 2^24 - 1, so all-zero bits give exactly 0
    // and all-one bits exactly 1.
    static float ValueFromBits(uint32_t bits);

    // While one of these lives, every draw comes from a second stream, seeded by Seed along
    // with the first: what only serves the picture (a particle's birth) draws there, so a run
    // makes the same game draws whether its frames are drawn or not.
    //
    //   const Random::EffectDraws effectDraws;
    class EffectDraws {
    public:
        EffectDraws();
        ~EffectDraws();
        EffectDraws(const EffectDraws&) = delete;
        EffectDraws& operator=(const EffectDraws&) = delete;
    };
};

}  // namespace bw
