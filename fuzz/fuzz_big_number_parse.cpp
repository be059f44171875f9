// Feeds arbitrary text to BigNumber's parser, then shows the value and computes with it.
// Nothing may crash or hit undefined behaviour, whatever the groups the parser stores, and
// the results of arithmetic keep every group within -999..999.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "core/big_number.h"
#include "engine/core/log.h"

namespace {

using bw::BigNumber;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckGroupsInRange(const BigNumber& value) {
    for (int32_t group : value.numbersList) {
        Check(group > -1000 && group < 1000);
    }
}

void CheckDisplay(const BigNumber& value, size_t cap) {
    const std::string shortForm = value.GetString();
    Check(shortForm.size() < BigNumber::kMaxStringLength);

    char text[BigNumber::kMaxStringLength];
    cap = cap % (sizeof(text) + 1);
    const size_t length = value.WriteString(text, cap);
    Check(length == shortForm.size());
    if (cap > 0) {
        Check(std::string_view(text) == std::string_view(shortForm).substr(0, cap - 1));
    }

    const std::string fullForm = value.GetStringFull();
    Check(!fullForm.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bw::Log::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    BigNumber value;
    value.SetNum(text);
    CheckDisplay(value, size);

    // A second operand from the second half, and a factor from the first bytes' bits (any
    // float, NaN and infinities included).
    const BigNumber other(text.substr(size / 2));
    float factor = 0.0f;
    std::memcpy(&factor, data, std::min(size, sizeof(factor)));

    const BigNumber sum = value + other;
    const BigNumber difference = value - other;
    const BigNumber scaled = value * factor;
    const BigNumber product = value * other;
    CheckGroupsInRange(sum);
    CheckGroupsInRange(scaled);
    CheckGroupsInRange(product);
    CheckDisplay(sum, size + 1);
    CheckDisplay(difference, size + 2);
    CheckDisplay(scaled, size + 3);
    CheckDisplay(product, size + 4);

    // Small exponents: the work of a power grows with the exponent.
    const int exponent = size > 0 ? data[0] % 8 : 0;
    const float fractionalExponent = size > 1 ? static_cast<float>(data[1]) / 32.0f - 2.0f : 0.5f;
    CheckDisplay(BigNumber::Pow(value, exponent), size + 5);
    CheckDisplay(BigNumber::Pow(value, fractionalExponent), size + 6);

    // Comparisons agree with each other.
    Check((value < other) == (other > value));
    Check((value <= other) == !(value > other));
    Check((value == other) == !(value != other));
    const BigNumber pair[] = {value, other};
    const BigNumber& greatest = BigNumber::Max(pair);
    Check(!(value > greatest) && !(other > greatest));
    return 0;
}
