#include "core/big_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "engine/core/log.h"

// Every float step below is a separate statement in single precision: the results are part of
// the behaviour (210,010 * 810100 is 170.129.093.000, not the exact 170.129.101.000), so the
// build must not use excess precision, contraction into fused multiply-adds or -ffast-math.

namespace bw {

namespace {

constexpr int kGroupCount = BigNumber::kGroupCount;

// What Max returns when no element is above zero.
const BigNumber kZero;

// Carries are 32-bit signed values that may overflow (scaling by a huge factor, groups stored
// unnormalised by the setter or the parser). They are summed in 64 bits and wrapped back the way
// a two's-complement 32-bit machine wraps, which C++20 defines for this conversion.
int32_t Wrap32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// A group's scaled product truncated toward zero. Products outside the 32-bit range (and NaN)
// give INT32_MIN, the "integer indefinite" that x86 processors produce for such a conversion:
// an overflowing product then always ends in the "AMOUNT < 0 !!! " log line and a wrong result,
// as documented, instead of undefined behaviour.
int32_t TruncateProduct(float product) {
    if (product >= -2147483648.0f && product < 2147483648.0f) {
        return static_cast<int32_t>(product);
    }
    return std::numeric_limits<int32_t>::min();
}

// A parsed number or power exponent truncated toward zero, saturated to the 32-bit range
// (NaN gives 0).
int32_t TruncateSaturated(float value) {
    if (value >= 2147483648.0f) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value < -2147483648.0f) {
        return std::numeric_limits<int32_t>::min();
    }
    if (value != value) {
        return 0;
    }
    return static_cast<int32_t>(value);
}

// The group arithmetic of addition and scaling: c mod 1000 and c div 1000, truncating toward
// zero with the remainder taking the sign of the dividend.
void StoreGroup(int32_t carry, int32_t& group, int32_t& nextCarry) {
    group = carry % 1000;
    nextCarry = carry / 1000;
}

// True when every group of both values lies in 0..999: a group g is in range exactly when
// neither g nor 999 - g has the top bit set (as 32-bit unsigned values).
bool BothNormalised(const BigNumber& a, const BigNumber& b) {
    uint32_t outside = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        const uint32_t x = static_cast<uint32_t>(a.numbersList[i]);
        const uint32_t y = static_cast<uint32_t>(b.numbersList[i]);
        outside |= x | (999u - x) | y | (999u - y);
    }
    return (outside >> 31) == 0;
}

// True when every group of both values lies in 0..1023: their bits together stay below 1024.
// On such values multiplication is exact arithmetic on the values modulo 1000^11 = 10^33: every
// group product is below 2^24, where single precision holds every integer, and every carry is
// far from 2^31. Powers, made of multiplications, are exact too.
bool BothSmallGroups(const BigNumber& a, const BigNumber& b) {
    uint32_t bits = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        bits |= static_cast<uint32_t>(a.numbersList[i]) | static_cast<uint32_t>(b.numbersList[i]);
    }
    return bits < 1024u;
}

bool SmallGroups(const BigNumber& value) {
    return BothSmallGroups(value, value);
}

// ---- Scaling by a float ----

// A factor below 1 is scaled up by powers of 1000 and the result shifted back down, which
// keeps three more digits of each product. Twelve steps shift everything out: zero, tiny and
// negative factors give zero. Returns the shift, the number of steps.
int RaiseFactor(float& factor) {
    int shift = 0;
    while (factor < 1.0f) {
        ++shift;
        factor = factor * 1000.0f;
        if (shift > kGroupCount) {
            break;
        }
    }
    return shift;
}

// True when every group product of a scaling lies within 0..2e9: groups within 0..1023 and a
// raised factor within 1..1.9e6. (A raised factor is at least 1 unless all twelve steps were
// taken; NaN fails the comparison.)
bool SmallProducts(const BigNumber& a, float factor, int shift) {
    return SmallGroups(a) && shift < kGroupCount && factor <= 1.9e6f;
}

// The carry through the groups of products below the top one, two groups a step, into result;
// returns the carry left for the top group.
inline uint64_t CarryInPairs(const uint32_t* shifted, uint64_t pairCarry, BigNumber& result) {
    for (int k = 0; k + 1 < kGroupCount; k += 2) {
        const uint64_t pair = shifted[k] + uint64_t{shifted[k + 1]} * 1000 + pairCarry;
        pairCarry = pair / 1000000;
        const uint32_t rest = static_cast<uint32_t>(pair - pairCarry * 1000000);
        const uint32_t high = rest / 1000u;
        result.numbersList[k] = static_cast<int32_t>(rest - high * 1000u);
        result.numbersList[k + 1] = static_cast<int32_t>(high);
    }
    return pairCarry;
}

// Scaling when SmallProducts holds. Products within 0..2e9 keep every carry below 2^31: no
// wrap, no log line, and the carry needs no sign handling. The carry crosses two groups a step.
BigNumber ScaleWithSmallProducts(const BigNumber& a, float factor, int shift) {
    // The fraction of each group's product is dropped, not carried into the group below.
    // Zeros above the top group, for the shift.
    std::array<uint32_t, 2 * kGroupCount> products{};
    for (int k = 0; k < kGroupCount; ++k) {
        const float product = factor * static_cast<float>(a.numbersList[k]);
        products[k] = static_cast<uint32_t>(static_cast<int32_t>(product));
    }

    // The groups below the shift pass on only their carry.
    uint32_t carry = 0;
    for (int k = 0; k < shift; ++k) {
        carry = (products[k] + carry) / 1000u;
    }
    BigNumber result;
    const uint32_t* shifted = products.data() + shift;
    const uint64_t pairCarry = CarryInPairs(shifted, carry, result);
    result.numbersList[kGroupCount - 1] = static_cast<int32_t>((shifted[kGroupCount - 1] + pairCarry) % 1000);
    // The groups shifted in from above the top group are zero: a carry into them would have
    // left the value before the shift.
    for (int k = kGroupCount - shift; k < kGroupCount; ++k) {
        result.numbersList[k] = 0;
    }
    return result;
}

// ScaleWithSmallProducts for the shifts the game's factors take (0 from 1 up, 1 from 0.001),
// with the shift known to the compiler: no loop over the groups below it, no zeroing loop, and
// every product read at a fixed place.
template <int Shift>
BigNumber ScaleWithSmallProductsShifted(const BigNumber& a, float factor) {
    static_assert(Shift == 0 || Shift == 1);
    // The fraction of each group's product is dropped, not carried into the group below.
    // A zero above the top group, for the shift.
    std::array<uint32_t, kGroupCount + 1> products;
    for (int k = 0; k < kGroupCount; ++k) {
        const float product = factor * static_cast<float>(a.numbersList[k]);
        products[k] = static_cast<uint32_t>(static_cast<int32_t>(product));
    }
    products[kGroupCount] = 0;

    // The group below the shift passes on only its carry.
    uint64_t pairCarry = Shift == 1 ? products[0] / 1000u : 0u;
    const uint32_t* shifted = products.data() + Shift;
    BigNumber result;
    pairCarry = CarryInPairs(shifted, pairCarry, result);
    // After a shift the top group is the zero shifted in: a carry into it would have left the
    // value before the shift.
    result.numbersList[kGroupCount - 1] =
        Shift == 0 ? static_cast<int32_t>((shifted[kGroupCount - 1] + pairCarry) % 1000) : 0;
    return result;
}

// Any scaling: signed 32-bit carries that wrap, and a log line for every negative one. Out of
// line and marked rare, so the common path above keeps its registers and its result in place.
[[gnu::cold, gnu::noinline]] BigNumber ScaleAny(const BigNumber& a, float factor, int shift) {
    BigNumber result;
    int32_t carry = 0;
    for (int k = 0; k < kGroupCount; ++k) {
        // The fraction of each group's product is dropped, not carried into the group below.
        const float product = factor * static_cast<float>(a.numbersList[k]);
        carry = Wrap32(int64_t{carry} + TruncateProduct(product));
        if (carry < 0) {
            Log::Warningf("AMOUNT < 0 !!! {}", carry);
        }
        StoreGroup(carry, result.numbersList[k], carry);
    }

    if (shift > 0) {
        for (int k = 0; k < kGroupCount; ++k) {
            result.numbersList[k] = k + shift < kGroupCount ? result.numbersList[k + shift] : 0;
        }
    }
    return result;
}

// ---- Exact arithmetic in limbs of three groups ----
//
// Where multiplication is exact arithmetic modulo 10^33 (BothSmallGroups), it is done on four
// limbs of base 10^9, least significant first: limbs 0 to 2 hold three groups each, limb 3 the
// top two groups. A carry then crosses three groups at once, and a product of two limbs takes
// one 64-bit multiplication instead of nine group products.

constexpr uint64_t kLimbBase = 1000000000;  // 1000^3
constexpr uint64_t kTopLimbBase = 1000000;  // 1000^2: groups 9 and 10
constexpr int kLimbCount = 4;

using Limbs = std::array<uint64_t, kLimbCount>;

uint64_t JoinGroups(uint64_t low, uint64_t middle, uint64_t high) {
    return low + middle * 1000 + high * 1000000;
}

// Sums at group offsets 0, 3, 6 and 9 (each below 2^64 with room for the carry from below)
// carried into limbs; what passes the top group is dropped.
Limbs CarryColumns(uint64_t c0, uint64_t c1, uint64_t c2, uint64_t c3) {
    c1 += c0 / kLimbBase;
    c2 += c1 / kLimbBase;
    c3 += c2 / kLimbBase;
    return {c0 % kLimbBase, c1 % kLimbBase, c2 % kLimbBase, c3 % kTopLimbBase};
}

// The value of a with groups within 0..1023, as limbs that may exceed their base by a little
// (below 1.03 times it); MultiplyLimbs and CarryColumns take such limbs.
Limbs ToLimbs(const BigNumber& value) {
    const auto& g = value.numbersList;
    return {JoinGroups(static_cast<uint32_t>(g[0]), static_cast<uint32_t>(g[1]), static_cast<uint32_t>(g[2])),
            JoinGroups(static_cast<uint32_t>(g[3]), static_cast<uint32_t>(g[4]), static_cast<uint32_t>(g[5])),
            JoinGroups(static_cast<uint32_t>(g[6]), static_cast<uint32_t>(g[7]), static_cast<uint32_t>(g[8])),
            JoinGroups(static_cast<uint32_t>(g[9]), static_cast<uint32_t>(g[10]), 0)};
}

// The groups of carried limbs (each below its base).
BigNumber FromLimbs(const Limbs& limbs) {
    BigNumber value;
    for (int j = 0; j < kLimbCount; ++j) {
        // Below 10^9, so 32-bit division by the constants suffices.
        const uint32_t limb = static_cast<uint32_t>(limbs[j]);
        const uint32_t thousands = limb / 1000u;
        const uint32_t millions = thousands / 1000u;
        value.numbersList[3 * j] = static_cast<int32_t>(limb - thousands * 1000u);
        value.numbersList[3 * j + 1] = static_cast<int32_t>(thousands - millions * 1000u);
        if (j < kLimbCount - 1) {
            value.numbersList[3 * j + 2] = static_cast<int32_t>(millions);
        }
    }
    return value;
}

// a * b modulo 10^33, carried. A product of two limbs is below 1.1 * 10^18, so a column of
// four stays below 2^64 with room for the carry.
Limbs MultiplyLimbs(const Limbs& a, const Limbs& b) {
    return CarryColumns(a[0] * b[0],
                        a[0] * b[1] + a[1] * b[0],
                        a[0] * b[2] + a[1] * b[1] + a[2] * b[0],
                        a[0] * b[3] + a[1] * b[2] + a[2] * b[1] + a[3] * b[0]);
}

// a - b modulo 10^33 of carried limbs, as the group subtraction wraps.
Limbs SubtractLimbs(const Limbs& a, const Limbs& b) {
    Limbs result;
    uint64_t borrow = 0;
    for (int j = 0; j < kLimbCount; ++j) {
        const uint64_t base = j < kLimbCount - 1 ? kLimbBase : kTopLimbBase;
        const uint64_t subtrahend = b[j] + borrow;
        borrow = a[j] < subtrahend ? 1 : 0;
        result[j] = a[j] + borrow * base - subtrahend;
    }
    return result;
}

// base^n modulo 10^33 by squaring, carried; n <= 0 gives 1.
Limbs PowLimbs(const Limbs& base, int n) {
    Limbs result = {1, 0, 0, 0};
    Limbs square = CarryColumns(base[0], base[1], base[2], base[3]);
    bool first = true;
    for (unsigned remaining = n > 0 ? static_cast<unsigned>(n) : 0u; remaining > 0; remaining >>= 1) {
        if (remaining & 1u) {
            result = first ? square : MultiplyLimbs(result, square);
            first = false;
        }
        if (remaining > 1) {
            square = MultiplyLimbs(square, square);
        }
    }
    return result;
}

// ---- Values below 2^64 ----
//
// Where multiplication is exact, arithmetic on values below 2^64 that stays below 2^64 is
// ordinary 64-bit arithmetic: no group product, carry or wrap can differ from it. Powers of the
// small bases the economy starts from stay there for many steps.

// The value of a with groups within 0..1023, when groups 6 to 10 are zero (below 1.03 * 10^18).
bool ToWhole(const BigNumber& a, uint64_t& value) {
    const auto& g = a.numbersList;
    if ((g[6] | g[7] | g[8] | g[9] | g[10]) != 0) {
        return false;
    }
    const Limbs limbs = ToLimbs(a);
    value = limbs[0] + limbs[1] * kLimbBase;
    return true;
}

// The groups of a value below 2^64 (seven at most).
BigNumber FromWhole(uint64_t value) {
    const uint64_t high = value / kLimbBase;
    return FromLimbs({value % kLimbBase, high % kLimbBase, high / kLimbBase, 0});
}

// base^n, or false when a step passes 2^64; n <= 0 gives 1. Squaring computes no power above
// base^n, so a step that passes 2^64 means the result does too.
bool PowWhole(uint64_t base, int n, uint64_t& result) {
    result = 1;
    uint64_t square = base;
    for (unsigned remaining = n > 0 ? static_cast<unsigned>(n) : 0u; remaining > 0; remaining >>= 1) {
        if ((remaining & 1u) && __builtin_mul_overflow(result, square, &result)) {
            return false;
        }
        if (remaining > 1 && __builtin_mul_overflow(square, square, &square)) {
            return false;
        }
    }
    return true;
}

// A value below 2^64 scaled by a factor in (0, 1) as the group algorithm scales it. Raising a
// factor below 1 makes it at most 1000^shift, so every group product is at most 999 * 1000,
// the result is at most the value, and it is the sum of the products at their places divided
// by 1000^shift, with nothing wrapped.
uint64_t ScaleWholeByFraction(uint64_t value, float factor) {
    const int shift = RaiseFactor(factor);

    // The fraction of each group's product is dropped, not carried into the group below.
    std::array<uint32_t, 7> products;
    const BigNumber groups = FromWhole(value);
    for (size_t k = 0; k < products.size(); ++k) {
        const float product = factor * static_cast<float>(groups.numbersList[k]);
        products[k] = static_cast<uint32_t>(static_cast<int32_t>(product));
    }

    // The groups from the shift up at their places, and the carry the groups below pass on.
    const int count = static_cast<int>(products.size());
    uint64_t result = 0;
    for (int k = count - 1; k >= shift; --k) {
        result = result * 1000 + products[k];
    }
    uint64_t carry = 0;
    for (int k = 0; k < shift; ++k) {
        carry = (carry + (k < count ? products[k] : 0)) / 1000;
    }
    return result + carry;
}

// ---- Text parsing ----

// The white space allowed around a number: space and the control characters tab to return.
bool IsNumberSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads "[sign] digits [. digits] [(e|E) [sign] digits]" with white space around it, at least
// one digit in the mantissa, as a single-precision number rounded to nearest. Returns false for
// anything else. A magnitude beyond the float range reads as the largest float of its sign, one
// below the smallest float as zero.
bool ReadFloat(std::string_view text, float& number) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsNumberSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsNumberSpace(text[end - 1])) {
        --end;
    }

    bool negative = false;
    if (begin < end && (text[begin] == '+' || text[begin] == '-')) {
        negative = text[begin] == '-';
        ++begin;
    }
    const size_t bodyBegin = begin;

    // Decimal position of the leading significant digit, to tell overflow from underflow.
    int64_t magnitude = 0;
    bool significant = false;
    size_t i = begin;
    size_t mantissaDigits = 0;
    for (; i < end && IsDigit(text[i]); ++i) {
        ++mantissaDigits;
        significant |= text[i] != '0';
        if (significant) {
            ++magnitude;
        }
    }
    if (i < end && text[i] == '.') {
        ++i;
        for (; i < end && IsDigit(text[i]); ++i) {
            ++mantissaDigits;
            if (!significant) {
                significant = text[i] != '0';
                --magnitude;
            }
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == end || !IsDigit(text[i])) {
            return false;
        }
        int64_t exponent = 0;
        for (; i < end && IsDigit(text[i]); ++i) {
            exponent = std::min<int64_t>(exponent * 10 + (text[i] - '0'), 1000000);
        }
        magnitude += negativeExponent ? -exponent : exponent;
    }
    if (i != end) {
        return false;
    }

    float value = 0.0f;
    const std::from_chars_result result =
        std::from_chars(text.data() + bodyBegin, text.data() + end, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = magnitude > 0 ? std::numeric_limits<float>::max() : 0.0f;
    } else if (result.ec != std::errc() || result.ptr != text.data() + end) {
        return false;
    }
    number = negative ? -value : value;
    return true;
}

}  // namespace

BigNumber::BigNumber(int amount) {
    SetNum(amount);
}

BigNumber::BigNumber(std::string_view text) {
    SetNum(text);
}

void BigNumber::SetNum(int amount) {
    numbersList.fill(0);
    int remaining = std::max(amount, 0);
    for (int i = 0; i < kGroupCount && remaining > 0; ++i) {
        numbersList[i] = remaining % 1000;
        remaining /= 1000;
    }
}

void BigNumber::SetNum(int group, int amount) {
    if (group >= 0 && group < kGroupCount) {
        numbersList[group] = amount;
    }
}

void BigNumber::SetNum(const std::string& suffix, int amount) {
    for (int i = 0; i < kGroupCount; ++i) {
        if (SufixList[i] == suffix) {
            SetNum(i, amount);
            return;
        }
    }
}

void BigNumber::SetNum(std::string_view text) {
    // The search is over the raw text and the last suffix in table order wins, so a lower-case
    // exponent letter counts as the suffix "e".
    int index = 0;
    for (int i = 1; i < kGroupCount; ++i) {
        if (text.find(SufixList[i]) != std::string_view::npos) {
            index = i;
        }
    }

    std::string rest;
    if (index > 0) {
        const std::string_view suffix = SufixList[index];
        rest.reserve(text.size());
        size_t from = 0;
        for (size_t at = text.find(suffix); at != std::string_view::npos; at = text.find(suffix, from)) {
            rest.append(text.substr(from, at - from));
            from = at + suffix.size();
        }
        rest.append(text.substr(from));
        text = rest;
    }

    float number = 0.0f;
    if (!ReadFloat(text, number)) {
        number = 0.0f;
    }

    numbersList.fill(0);
    numbersList[index] = TruncateSaturated(number);
    if (index >= 1) {
        // One group of fraction only; the 0.01 keeps 210.01K from reading as 210,009. Like every
        // step here it is added in single precision. std::trunc equals the 32-bit truncation
        // for every number in that range and leaves no fraction beyond it.
        const float whole = std::trunc(number);
        const float fraction = number - whole;
        const float thousandths = fraction * 1000.0f;
        const float rounded = thousandths + 0.01f;
        numbersList[index - 1] = static_cast<int32_t>(rounded);
    }
}

size_t BigNumber::WriteString(char* out, size_t cap) const {
    char text[kMaxStringLength];
    char* const last = text + sizeof(text);
    char* end = text;

    int top = -1;
    for (int i = kGroupCount - 1; i >= 0; --i) {
        if (numbersList[i] >= 1) {
            top = i;
            break;
        }
    }

    if (top < 0) {
        *end++ = '0';
    } else {
        end = std::to_chars(end, last, numbersList[top]).ptr;
        if (top > 0) {
            *end++ = '.';
            end = std::to_chars(end, last, numbersList[top - 1] / 100).ptr;
        }
        const std::string_view suffix = SufixList[top];
        std::memcpy(end, suffix.data(), suffix.size());
        end += suffix.size();
    }

    const size_t length = static_cast<size_t>(end - text);
    if (cap > 0) {
        const size_t written = std::min(length, cap - 1);
        std::memcpy(out, text, written);
        out[written] = '\0';
    }
    return length;
}

std::string BigNumber::GetString() const {
    char text[kMaxStringLength];
    const size_t length = WriteString(text, sizeof(text));
    return std::string(text, length);
}

std::string BigNumber::GetStringFull() const {
    // Each group takes at most "." + "00" + 11 characters.
    char text[kGroupCount * 14];
    char* const last = text + sizeof(text);
    char* end = text;

    int top = -1;
    for (int i = kGroupCount - 1; i >= 0; --i) {
        if (numbersList[i] != 0) {
            top = i;
            break;
        }
    }
    if (top < 0) {
        return "0";
    }

    end = std::to_chars(end, last, numbersList[top]).ptr;
    for (int i = top - 1; i >= 0; --i) {
        const int32_t group = numbersList[i];
        *end++ = '.';
        if (group < 10) {
            *end++ = '0';
            *end++ = '0';
        } else if (group < 100) {
            *end++ = '0';
        }
        end = std::to_chars(end, last, group).ptr;
    }
    return std::string(text, static_cast<size_t>(end - text));
}

namespace {

// a scaled by each group of b in turn, shifted into place and summed. Out of line and marked
// rare, as ScaleAny.
[[gnu::cold, gnu::noinline]] BigNumber MultiplyAny(const BigNumber& a, const BigNumber& b) {
    BigNumber result;
    for (int i = 0; i < kGroupCount; ++i) {
        // A zero group scales to zero, and adding zero to a sum of scaled values (every group
        // within -999..999) changes nothing.
        if (b.numbersList[i] == 0) {
            continue;
        }
        const BigNumber scaled = a * static_cast<float>(b.numbersList[i]);
        BigNumber shifted;
        for (int k = i; k < kGroupCount; ++k) {
            shifted.numbersList[k] = scaled.numbersList[k - i];
        }
        result = result + shifted;
    }
    return result;
}

}  // namespace

BigNumber operator+(const BigNumber& a, const BigNumber& b) {
    BigNumber result;

    // With every group in 0..999 the carry is 0 or 1 and needs no division.
    if (BothNormalised(a, b)) {
        int32_t carry = 0;
        for (int i = 0; i < kGroupCount; ++i) {
            const int32_t sum = a.numbersList[i] + b.numbersList[i] + carry;
            carry = sum >= 1000 ? 1 : 0;
            result.numbersList[i] = sum - carry * 1000;
        }
        return result;
    }

    int32_t carry = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        carry = Wrap32(int64_t{carry} + a.numbersList[i] + b.numbersList[i]);
        StoreGroup(carry, result.numbersList[i], carry);
    }
    return result;
}

BigNumber operator-(const BigNumber& a, const BigNumber& b) {
    BigNumber result;
    int32_t borrow = 0;
    for (int i = 0; i < kGroupCount; ++i) {
        const int32_t difference = Wrap32(int64_t{a.numbersList[i]} - b.numbersList[i] - borrow);
        if (difference < 0) {
            result.numbersList[i] = difference + 1000;
            borrow = 1;
        } else {
            result.numbersList[i] = difference;
            borrow = 0;
        }
    }
    return result;
}

BigNumber operator*(const BigNumber& a, float factor) {
    // The game's factors, from 0.001 up, take one of two straight paths: raised no time (this
    // includes NaN, which then takes ScaleAny's log line) or once, as RaiseFactor raises.
    if (!(factor < 1.0f)) {
        if (SmallGroups(a) && factor <= 1.9e6f) {
            return ScaleWithSmallProductsShifted<0>(a, factor);
        }
        return ScaleAny(a, factor, 0);
    }
    const float raisedOnce = factor * 1000.0f;
    if (!(raisedOnce < 1.0f) && SmallGroups(a)) {
        return ScaleWithSmallProductsShifted<1>(a, raisedOnce);
    }

    // A zero factor needs no test of its own: it is raised twelve times and every group
    // shifted out.
    const int shift = RaiseFactor(factor);
    if (SmallProducts(a, factor, shift)) {
        return ScaleWithSmallProducts(a, factor, shift);
    }
    return ScaleAny(a, factor, shift);
}

BigNumber operator*(const BigNumber& a, const BigNumber& b) {
    if (BothSmallGroups(a, b)) {
        return FromLimbs(MultiplyLimbs(ToLimbs(a), ToLimbs(b)));
    }
    return MultiplyAny(a, b);
}

BigNumber BigNumber::Pow(const BigNumber& a, int n) {
    // Multiplication is exact here, so squaring gives the same result as n multiplications,
    // in log2(n) steps.
    if (SmallGroups(a)) {
        return FromLimbs(PowLimbs(ToLimbs(a), n));
    }

    BigNumber result(1);
    for (int i = 0; i < n; ++i) {
        result = result * a;
    }
    return result;
}

BigNumber BigNumber::Pow(const BigNumber& a, float x) {
    const int32_t whole = TruncateSaturated(x);
    const float next = x + 1.0f;
    const int32_t nextWhole = TruncateSaturated(next);
    const float fraction = x - static_cast<float>(whole);

    // Where multiplication is exact, the next power is one more multiplication. Both powers and
    // their difference then stay in one integer while below 2^64, else in limbs. The fraction
    // lies in [0, 1) here.
    const bool oneStepUp =
        whole >= 0 && whole < std::numeric_limits<int32_t>::max() && nextWhole == whole + 1;
    if (oneStepUp && SmallGroups(a)) {
        uint64_t base = 0;
        uint64_t lo = 0;
        uint64_t hi = 0;
        if (ToWhole(a, base) && PowWhole(base, whole, lo) && !__builtin_mul_overflow(lo, base, &hi) &&
            hi >= lo) {
            return FromWhole(fraction == 0.0f ? lo : lo + ScaleWholeByFraction(hi - lo, fraction));
        }

        const Limbs baseLimbs = ToLimbs(a);
        const Limbs loLimbs = PowLimbs(baseLimbs, whole);
        const Limbs hiLimbs = MultiplyLimbs(loLimbs, baseLimbs);
        return FromLimbs(loLimbs) + FromLimbs(SubtractLimbs(hiLimbs, loLimbs)) * fraction;
    }

    const BigNumber lo = Pow(a, whole);
    const BigNumber hi = Pow(a, nextWhole);
    return lo + (hi - lo) * fraction;
}

const BigNumber& BigNumber::Max(std::span<const BigNumber> values) {
    const BigNumber* best = &kZero;
    for (const BigNumber& value : values) {
        if (value > *best) {
            best = &value;
        }
    }
    return *best;
}

}  // namespace bw
