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
    BigNumber result;
    if (factor == 0.0f) {
        return result;
    }

    // A factor below 1 is scaled up by powers of 1000 and the result shifted back down, which
    // keeps three more digits of each product. Twelve steps shift everything out: tiny and
    // negative factors give zero.
    int shift = 0;
    while (factor < 1.0f) {
        ++shift;
        factor = factor * 1000.0f;
        if (shift > kGroupCount) {
            break;
        }
    }

    // The fraction of each group's product is dropped, not carried into the group below.
    std::array<float, kGroupCount> products;
    bool productsSmall = true;
    for (int k = 0; k < kGroupCount; ++k) {
        products[k] = factor * static_cast<float>(a.numbersList[k]);
        productsSmall &= products[k] >= 0.0f && products[k] <= 2.0e9f;
    }

    if (productsSmall) {
        // Products of at most 2e9 keep every carry below 2^31: no wrap, no log line, and the
        // carry needs no sign handling.
        uint32_t carry = 0;
        for (int k = 0; k < kGroupCount; ++k) {
            const uint32_t sum = static_cast<uint32_t>(products[k]) + carry;
            result.numbersList[k] = static_cast<int32_t>(sum % 1000u);
            carry = sum / 1000u;
        }
    } else {
        int32_t carry = 0;
        for (int k = 0; k < kGroupCount; ++k) {
            carry = Wrap32(int64_t{carry} + TruncateProduct(products[k]));
            if (carry < 0) {
                Log::Warningf("AMOUNT < 0 !!! {}", carry);
            }
            StoreGroup(carry, result.numbersList[k], carry);
        }
    }

    if (shift > 0) {
        for (int k = 0; k < kGroupCount; ++k) {
            result.numbersList[k] = k + shift < kGroupCount ? result.numbersList[k + shift] : 0;
        }
    }
    return result;
}

BigNumber operator*(const BigNumber& a, const BigNumber& b) {
    BigNumber result;

    // With every group in 0..999 each scaling is exact: the group products stay below 2^24,
    // where single precision holds every integer, and the carries stay far from 2^31. The
    // product is then the exact product modulo 1000^11, formed here by long multiplication
    // (eleven products of at most 999 * 999 per column stay below 2^32).
    if (BothNormalised(a, b)) {
        std::array<uint32_t, kGroupCount> columns{};
        for (int i = 0; i < kGroupCount; ++i) {
            const uint32_t multiplier = static_cast<uint32_t>(b.numbersList[i]);
            if (multiplier == 0) {
                continue;
            }
            for (int j = 0; i + j < kGroupCount; ++j) {
                columns[i + j] += static_cast<uint32_t>(a.numbersList[j]) * multiplier;
            }
        }
        uint32_t carry = 0;
        for (int k = 0; k < kGroupCount; ++k) {
            const uint32_t column = columns[k] + carry;
            result.numbersList[k] = static_cast<int32_t>(column % 1000u);
            carry = column / 1000u;
        }
        return result;
    }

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

BigNumber BigNumber::Pow(const BigNumber& a, int n) {
    BigNumber result(1);

    // On values with every group in 0..999 multiplication is exact arithmetic modulo 1000^11,
    // so squaring gives the same result as n multiplications, in log2(n) steps.
    if (BothNormalised(a, a)) {
        BigNumber square = a;
        bool first = true;
        for (unsigned remaining = n > 0 ? static_cast<unsigned>(n) : 0u; remaining > 0;
             remaining >>= 1) {
            if (remaining & 1u) {
                result = first ? square : result * square;
                first = false;
            }
            if (remaining > 1) {
                square = square * square;
            }
        }
        return result;
    }

    for (int i = 0; i < n; ++i) {
        result = result * a;
    }
    return result;
}

BigNumber BigNumber::Pow(const BigNumber& a, float x) {
    const int32_t whole = TruncateSaturated(x);
    const float next = x + 1.0f;
    const int32_t nextWhole = TruncateSaturated(next);
    const BigNumber lo = Pow(a, whole);
    // The next power is one more multiplication when that cannot write a log line.
    const bool oneStepUp = whole >= 0 && whole < std::numeric_limits<int32_t>::max() &&
                           nextWhole == whole + 1 && BothNormalised(a, a);
    const BigNumber hi = oneStepUp ? lo * a : Pow(a, nextWhole);
    const float fraction = x - static_cast<float>(whole);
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
