#include "engine/core/random.h"

#include <algorithm>
#include <utility>

namespace bw {

namespace {

// PCG32 (XSH RR): a 64-bit linear congruential state with a permuted 32-bit output.
struct Pcg32 {
    uint64_t state = 0;
    uint64_t increment = 0;

    uint32_t Next() {
        const uint64_t old = state;
        state = old * 6364136223846793005ULL + increment;
        const auto shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        const auto rotation = static_cast<uint32_t>(old >> 59u);
        return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
    }

    static Pcg32 Seeded(uint32_t seed, uint64_t stream) {
        Pcg32 generator;
        generator.increment = (stream << 1u) | 1u;
        generator.Next();
        generator.state += seed;
        generator.Next();
        return generator;
    }
};

constexpr uint64_t kGameStream = 54;  // the stream of the generator's published examples
constexpr uint64_t kEffectStream = 55;

// The stream every draw takes; the other one waits in effectStream. EffectDraws swaps them.
Pcg32 generator = Pcg32::Seeded(0, kGameStream);
Pcg32 effectStream = Pcg32::Seeded(0, kEffectStream);
int effectDrawsDepth = 0;

// Uniform in [0, span) without modulo bias (Lemire's multiply-and-reject).
uint32_t Below(uint32_t span) {
    uint64_t product = static_cast<uint64_t>(generator.Next()) * span;
    auto low = static_cast<uint32_t>(product);
    if (low < span) {
        const uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            product = static_cast<uint64_t>(generator.Next()) * span;
            low = static_cast<uint32_t>(product);
        }
    }
    return static_cast<uint32_t>(product >> 32u);
}

}  // namespace

void Random::Seed(uint32_t seed) {
    const bool effects = effectDrawsDepth > 0;
    (effects ? effectStream : generator) = Pcg32::Seeded(seed, kGameStream);
    (effects ? generator : effectStream) = Pcg32::Seeded(seed, kEffectStream);
}

Random::EffectDraws::EffectDraws() {
    if (effectDrawsDepth++ == 0) {
        std::swap(generator, effectStream);
    }
}

Random::EffectDraws::~EffectDraws() {
    if (--effectDrawsDepth == 0) {
        std::swap(generator, effectStream);
    }
}

uint32_t Random::NextBits() {
    return generator.Next();
}

float Random::ValueFromBits(uint32_t bits) {
    constexpr float kLargest = 16777215.0f;  // 2^24 - 1, exact in float
    return static_cast<float>(bits >> 8u) / kLargest;
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const auto span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Below(span)));
}

float Random::Value() {
    return ValueFromBits(generator.Next());
}

float Random::Range(float min, float max) {
    const float t = Value();
    // One operation per statement, so no compiler fuses them into a multiply-add and every
    // platform rounds alike. The weighted form gives exactly min at t = 0 and max at t = 1.
    const float fromMin = min * (1.0f - t);
    const float fromMax = max * t;
    const float value = fromMin + fromMax;
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float z = Range(-1.0f, 1.0f);
        const float xx = x * x;
        const float yy = y * y;
        const float zz = z * z;
        const float xy = xx + yy;
        const float lengthSquared = xy + zz;
        if (lengthSquared <= 1.0f) {
            return {x, y, z};
        }
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        const float x = Range(-1.0f, 1.0f);
        const float y = Range(-1.0f, 1.0f);
        const float xx = x * x;
        const float yy = y * y;
        const float lengthSquared = xx + yy;
        if (lengthSquared <= 1.0f) {
            return {x, y};
        }
    }
}

}  // namespace bw
