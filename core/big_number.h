#pragma once
// BigNumber: every amount of soft currency (balance, costs, payouts, rewards, offline earnings).
//
// A non-negative whole number of up to 33 decimal digits, held as eleven base-1000 groups,
// least significant group first: the value is the sum of numbersList[i] * 1000^i.
//
//     BigNumber cost("10.34M");                  // 10,340,000
//     BigNumber balance(1240105);                // 1,240,105
//     if (balance >= cost) balance = balance - cost;
//     BigNumber payout = cost * 1.5f;            // scaled in single precision
//     balance.GetString();                       // "1.2M"      short display form
//     balance.GetStringFull();                   // "1.240.105" full display form
//
// It is a plain value: no heap, cheap to copy. Arithmetic never changes its operands and
// returns a new value; only the SetNum family changes a value in place.
//
// Arithmetic keeps every group in 0..999. Only SetNum(group, amount) and the text parser can
// store a group outside that range ("1500" keeps 1500 in group 0); the next addition or
// scaling brings it back through its carry. Carries and borrows out of the top group are
// dropped, so results wrap modulo 1000^11.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bw {

class BigNumber {
public:
    static constexpr int kGroupCount = 11;

    // The suffix of each group in the short form. "b" is left out on purpose: "a" (1000^5) is
    // followed directly by "c" (1000^6).
    static constexpr std::array<std::string_view, kGroupCount> SufixList = {
        "", "K", "M", "B", "Q", "a", "c", "d", "e", "f", "g"};

    // Longest short form: two full 32-bit groups, ".", a suffix and the terminating zero.
    static constexpr size_t kMaxStringLength = 11 + 1 + 9 + 1 + 1;

    // Group i holds the coefficient of 1000^i.
    std::array<int32_t, kGroupCount> numbersList{};

    // Zero.
    constexpr BigNumber() = default;
    // SetNum(amount).
    explicit BigNumber(int amount);
    // SetNum(text).
    explicit BigNumber(std::string_view text);

    // ---- Building (only on a value its builder has just made) ----

    // Clears every group and stores max(amount, 0) split into groups.
    void SetNum(int amount);
    // Stores amount unchanged into that group (no normalising); other group numbers are ignored.
    void SetNum(int group, int amount);
    // As above, with the group named by its suffix ("K" is group 1); an unknown suffix is ignored.
    void SetNum(const std::string& suffix, int amount);
    // Parses a short text such as "10.34M", "7.5a" or "1500":
    //  - the suffix is the last one of SufixList (in table order) found anywhere in the text,
    //    and every occurrence of it is removed ("1e3" holds the suffix "e": 13 in group 8);
    //  - the rest is read as a single-precision number: white space around it, a leading sign,
    //    a decimal point and an exponent are allowed; anything else reads as 0;
    //  - the suffix's group gets the number truncated toward zero, the group below it the first
    //    three digits of the fraction ("1.2345M" is 1,234,000). All other groups are cleared.
    // Numbers beyond the 32-bit range saturate to it ("99999999999" stores 2147483647).
    void SetNum(std::string_view text);

    // ---- Display ----

    // Short form: the highest group of at least 1, one truncated digit of the group below and
    // the suffix ("1.9K" for 1,999, "10.3M", "999"); zero is "0".
    std::string GetString() const;
    // The short form without allocating, for per-frame labels. Writes at most cap - 1 characters
    // and a terminating zero (when cap > 0); returns the length of the whole short form, so a
    // result >= cap means the text was cut. A buffer of kMaxStringLength always fits.
    size_t WriteString(char* out, size_t cap) const;
    // Full form: the highest non-zero group, then every lower group as "." and three digits
    // ("2.100.100.000"); zero is "0".
    std::string GetStringFull() const;

    // ---- Arithmetic ----

    // Group-wise with carry; a carry out of the top group is dropped.
    friend BigNumber operator+(const BigNumber& a, const BigNumber& b);
    // Group-wise with borrow; b > a wraps modulo 1000^11 (callers check a >= b first).
    friend BigNumber operator-(const BigNumber& a, const BigNumber& b);
    // Scales by a single-precision factor; see big_number.cpp for the exact rounding. The
    // fraction of each group's product is dropped (1,234 * 1.5 = 1,351), a factor below 1 is
    // first scaled up by powers of 1000 (7 * 0.5 = 3), zero or negative factors give zero.
    // A per-group product plus carry beyond 2^31 (factors above about 2,000,000) writes
    // "AMOUNT < 0 !!! <carry>" to the log and gives a wrong result.
    friend BigNumber operator*(const BigNumber& a, float factor);
    // a scaled by each group of b in turn, shifted into place and summed.
    friend BigNumber operator*(const BigNumber& a, const BigNumber& b);

    // 1 multiplied by a, n times; n <= 0 gives 1.
    static BigNumber Pow(const BigNumber& a, int n);
    // Linear between the neighbouring whole powers: 10^2.5 = 100 + 900 * 0.5 = 550.
    static BigNumber Pow(const BigNumber& a, float x);

    // The greatest element itself (the first of equal maxima), or a shared zero when no element
    // is above zero. The reference points into values (or at that zero): copy it before the
    // container goes away.
    static const BigNumber& Max(std::span<const BigNumber> values);

    // ---- Comparison: groups from the top down, the first difference decides ----

    friend bool operator==(const BigNumber& a, const BigNumber& b) {
        return a.numbersList == b.numbersList;
    }
    friend bool operator!=(const BigNumber& a, const BigNumber& b) { return !(a == b); }
    friend bool operator<(const BigNumber& a, const BigNumber& b) { return Compare(a, b) < 0; }
    friend bool operator>(const BigNumber& a, const BigNumber& b) { return Compare(a, b) > 0; }
    friend bool operator<=(const BigNumber& a, const BigNumber& b) { return Compare(a, b) <= 0; }
    friend bool operator>=(const BigNumber& a, const BigNumber& b) { return Compare(a, b) >= 0; }

    // -1, 0 or 1 as a is below, equal to or above b.
    static int Compare(const BigNumber& a, const BigNumber& b) {
        for (int i = kGroupCount - 1; i >= 0; --i) {
            if (a.numbersList[i] != b.numbersList[i]) {
                return a.numbersList[i] < b.numbersList[i] ? -1 : 1;
            }
        }
        return 0;
    }
};

}  // namespace bw
