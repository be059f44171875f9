// Speed of BigNumber's per-frame operations (add, compare, scaling, short form) and of the
// start-up ones (big x big, powers, parsing). scripts/bench-big-number runs this next to the
// same operations of break_infinity.js and prints the ratio.
//
// Every benchmark walks a pool of different values so the compiler cannot fold the work.

#include <array>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

#include "core/big_number.h"

namespace {

using bw::BigNumber;

constexpr size_t kPoolSize = 1024;
constexpr size_t kPoolMask = kPoolSize - 1;

// Values of 1 to maxGroups groups, each group 0..999 and the top one at least 1.
std::array<BigNumber, kPoolSize> MakeValues(uint32_t seed, int maxGroups) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> groupCount(1, maxGroups);
    std::uniform_int_distribution<int> group(0, 999);
    std::uniform_int_distribution<int> topGroup(1, 999);
    std::array<BigNumber, kPoolSize> values;
    for (BigNumber& value : values) {
        const int count = groupCount(random);
        for (int i = 0; i < count - 1; ++i) {
            value.SetNum(i, group(random));
        }
        value.SetNum(count - 1, topGroup(random));
    }
    return values;
}

const std::array<BigNumber, kPoolSize>& Values() {
    static const std::array<BigNumber, kPoolSize> values = MakeValues(1, 10);
    return values;
}

const std::array<BigNumber, kPoolSize>& OtherValues() {
    static const std::array<BigNumber, kPoolSize> values = MakeValues(2, 10);
    return values;
}

// Operands of big x big in the economy's range: a cost times a multiplier of a few groups.
const std::array<BigNumber, kPoolSize>& SmallValues() {
    static const std::array<BigNumber, kPoolSize> values = MakeValues(3, 3);
    return values;
}

// Factors like the game's: 0.5 to 3, about a third of them below 1.
const std::array<float, kPoolSize>& Factors() {
    static const std::array<float, kPoolSize> factors = [] {
        std::mt19937 random(4);
        std::uniform_real_distribution<float> factor(0.5f, 3.0f);
        std::array<float, kPoolSize> result;
        for (float& f : result) {
            f = factor(random);
        }
        return result;
    }();
    return factors;
}

// Short texts as the game stores and reads them ("10.3M", "999", "210.0K").
const std::array<std::string, kPoolSize>& Texts() {
    static const std::array<std::string, kPoolSize> texts = [] {
        std::array<std::string, kPoolSize> result;
        for (size_t i = 0; i < kPoolSize; ++i) {
            result[i] = Values()[i].GetString();
        }
        return result;
    }();
    return texts;
}

void BM_Add(benchmark::State& state) {
    const auto& a = Values();
    const auto& b = OtherValues();
    size_t i = 0;
    for (auto _ : state) {
        BigNumber sum = a[i] + b[i];
        benchmark::DoNotOptimize(sum);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_Add);

void BM_Compare(benchmark::State& state) {
    const auto& a = Values();
    const auto& b = OtherValues();
    size_t i = 0;
    for (auto _ : state) {
        bool less = a[i] < b[i];
        benchmark::DoNotOptimize(less);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_Compare);

void BM_MultiplyFloat(benchmark::State& state) {
    const auto& a = Values();
    const auto& factors = Factors();
    size_t i = 0;
    for (auto _ : state) {
        BigNumber product = a[i] * factors[i];
        benchmark::DoNotOptimize(product);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_MultiplyFloat);

void BM_MultiplyBig(benchmark::State& state) {
    const auto& a = Values();
    const auto& b = SmallValues();
    size_t i = 0;
    for (auto _ : state) {
        BigNumber product = a[i] * b[i];
        benchmark::DoNotOptimize(product);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_MultiplyBig);

void BM_GetString(benchmark::State& state) {
    const auto& a = Values();
    size_t i = 0;
    for (auto _ : state) {
        std::string text = a[i].GetString();
        benchmark::DoNotOptimize(text);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_GetString);

void BM_WriteString(benchmark::State& state) {
    const auto& a = Values();
    char text[BigNumber::kMaxStringLength];
    size_t i = 0;
    for (auto _ : state) {
        size_t length = a[i].WriteString(text, sizeof(text));
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(text);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_WriteString);

void BM_GetStringFull(benchmark::State& state) {
    const auto& a = Values();
    size_t i = 0;
    for (auto _ : state) {
        std::string text = a[i].GetStringFull();
        benchmark::DoNotOptimize(text);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_GetStringFull);

// Powers of bases drawn from [minBase, maxBase] to exponents 2.0..6.0, over a pool.
void PowOverPool(benchmark::State& state, uint32_t seed, int minBase, int maxBase) {
    std::array<BigNumber, kPoolSize> bases;
    std::array<float, kPoolSize> exponents;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> base(minBase, maxBase);
    std::uniform_real_distribution<float> exponent(2.0f, 6.0f);
    for (size_t k = 0; k < kPoolSize; ++k) {
        bases[k].SetNum(base(random));
        exponents[k] = exponent(random);
    }
    size_t i = 0;
    for (auto _ : state) {
        BigNumber power = BigNumber::Pow(bases[i], exponents[i]);
        benchmark::DoNotOptimize(power);
        i = (i + 1) & kPoolMask;
    }
}

// Bases 2..21, so two to seven big multiplications a call.
void BM_PowFractional(benchmark::State& state) { PowOverPool(state, 5, 2, 21); }
BENCHMARK(BM_PowFractional);

// Bases of two to four groups: most powers pass 2^64, later table entries of the economy do
// too. Not compared with the peer; it shows the general path.
void BM_PowFractionalLarge(benchmark::State& state) { PowOverPool(state, 6, 1000, 1000000000); }
BENCHMARK(BM_PowFractionalLarge);

void BM_Parse(benchmark::State& state) {
    const auto& texts = Texts();
    size_t i = 0;
    for (auto _ : state) {
        BigNumber value(texts[i]);
        benchmark::DoNotOptimize(value);
        i = (i + 1) & kPoolMask;
    }
}
BENCHMARK(BM_Parse);

}  // namespace
