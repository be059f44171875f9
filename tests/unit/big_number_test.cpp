/*
 * Checks a number kept as eleven base-1000 groups, lowest first, in two ways. Tables of fixed
 * cases pin parsing, display, arithmetic, comparison and the greatest element, with groups outside
 * 0..999 among them. The Plain functions then work out sums, products and powers one group at a
 * time, and random and hand-picked inputs must give the same groups by both routes. Equality is by
 * group, so 1500 held in group 0 differs from 1 in group 1 and 500 in group 0. Tests that can
 * provoke overflow messages use the BigNumberLog fixture, which clears the recent log first.
 */
#include "core/big_number.h"

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"

namespace bw {

// Failures print the groups, which shows unnormalised values too.
void PrintTo(const BigNumber& value, std::ostream* out) {
    *out << "{";
    // Groups print lowest first, the reverse of the full text after them: 1240105 starts as
    // {105,240,1 and ends with 1.240.105.
    for (int i = 0; i < BigNumber::kGroupCount; ++i) {
        *out << (i ? "," : "") << value.numbersList[i];
    }
    *out << "} " << value.GetStringFull();
}

namespace {

using Groups = std::vector<std::pair<int, int32_t>>;

// A value built group by group, groups not named stay 0.
BigNumber WithGroups(const Groups& groups) {
    BigNumber value;
    for (const auto& [group, amount] : groups) {
        // SetNum with a group stores the amount as it is, so a table can ask for 1500 or -5 in a
        // single group.
        value.SetNum(group, amount);
    }
    return value;
}

// The parser does not normalise either: Parsed("1500") holds 1500 in group 0, while
// BigNumber(1500) holds 500 and 1. Tests use the first form when they need an out-of-range group
// from text.
BigNumber Parsed(const char* text) {
    return BigNumber(std::string_view(text));
}

// The log's stderr switch and its recent lines are static state shared by the whole process.
// Clearing the lines in SetUp makes RecentContains answer for the current test alone, and TearDown
// must turn stderr back on or later tests would run silent.
class BigNumberLog : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        Log::ClearRecent();
    }
    void TearDown() override { Log::SetStderrEnabled(true); }
};

// ---- Building ----

TEST(BigNumber, SetNumIntegerClearsAndSplitsIntoGroups) {
    BigNumber value = Parsed("10.34M");
    value.SetNum(1240105);
    EXPECT_EQ(value, WithGroups({{0, 105}, {1, 240}, {2, 1}}));

    // A negative integer is stored as zero, and the three groups filled just before must all be
    // cleared for the result to equal an empty value.
    value.SetNum(-5);
    EXPECT_EQ(value, BigNumber());

    EXPECT_EQ(BigNumber(INT_MAX), WithGroups({{0, 647}, {1, 483}, {2, 147}, {3, 2}}));
}

TEST(BigNumber, SetNumGroupStoresUnchangedAndIgnoresUnknownGroups) {
    BigNumber value(5);
    // A group setter touches one group: the 5 in group 0 stays, and 1500 is not carried into group
    // 4. The indices -1 and 11 lie just outside the valid 0..10 and change nothing.
    value.SetNum(3, 1500);
    value.SetNum(-1, 7);
    value.SetNum(11, 7);
    EXPECT_EQ(value, WithGroups({{0, 5}, {3, 1500}}));

    // The same setter by suffix: the empty suffix is group 0 and K is group 1. Suffixes must match
    // whole and in case, so "b" and "KM" are ignored although B, K and M exist.
    value.SetNum("K", -2);
    value.SetNum("", 9);
    value.SetNum("b", 7);
    value.SetNum("KM", 7);
    EXPECT_EQ(value, WithGroups({{0, 9}, {1, -2}, {3, 1500}}));
}

TEST(BigNumber, ParsesShortTexts) {
    struct Case {
        const char* text;
        Groups groups;
    };
    // The suffix picks the group of the whole part, and the fraction times 1000 goes into the
    // group below: 1.2345M gives 1 and 234, and the rest is dropped. Without a suffix there is no
    // group below, so 25E-1 leaves 2. Taking the suffix out of the raw text explains the odd rows:
    // "1e3" loses its e and becomes 13 in group 8, "1.5e3f" loses only the f and reads 1.5e3 as
    // 1500, and "1K2M" leaves "1K2", which is no number and gives zero.
    const std::vector<Case> cases = {
        // Suffix groups and one group of fraction.
        {"10.34M", {{2, 10}, {1, 340}}},
        {"210.01K", {{1, 210}, {0, 10}}},
        {"7.5a", {{5, 7}, {4, 500}}},
        {"1.2345M", {{2, 1}, {1, 234}}},
        {"0.999K", {{0, 999}}},
        {"5.K", {{1, 5}}},
        {".5K", {{0, 500}}},
        {"-1.5K", {{1, -1}, {0, -499}}},
        {"12g", {{10, 12}}},
        // No normalising.
        {"1500", {{0, 1500}}},
        {"1E3K", {{1, 1000}}},
        // The suffix is searched over the raw text; the last in table order wins and every
        // occurrence of it goes.
        {"1e3", {{8, 13}}},
        {"1.5e3f", {{9, 1500}}},
        {"K10", {{1, 10}}},
        {"2M5M", {{2, 25}}},
        {"1K2M", {}},
        {"abc", {}},
        {"inf", {}},
        // Number syntax: white space around, a leading sign, a point, an exponent.
        {" \t12\r\n", {{0, 12}}},
        {"+12", {{0, 12}}},
        {"-12", {{0, -12}}},
        {"1.5E2", {{0, 150}}},
        {"25E-1", {{0, 2}}},
        {"", {}},
        {"   ", {}},
        {".", {}},
        {"1E", {}},
        {"1E+", {}},
        {"1 2", {}},
        {"+-1", {}},
        {"- 1", {}},
        {"1,5", {}},
        {"1.2.3", {}},
        {"0x10", {}},
        {"INF", {}},
        {"NAN", {}},
        // Beyond the 32-bit range the group saturates; beyond the float range too.
        {"99999999999", {{0, INT_MAX}}},
        {"-99999999999", {{0, INT_MIN}}},
        {"3E9K", {{1, INT_MAX}}},
        {"1E39", {{0, INT_MAX}}},
        {"-1E39", {{0, INT_MIN}}},
        {"1E-50", {}},
        {"1E99999999999999999999", {{0, INT_MAX}}},
    };
    for (const Case& c : cases) {
        // The trace names the row in a failure message, and EXPECT rather than ASSERT lets the
        // remaining rows run.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Parsed(c.text), WithGroups(c.groups));
    }
}

TEST(BigNumber, ParsingReplacesEveryGroup) {
    BigNumber value = WithGroups({{0, 1}, {4, 4}, {10, 10}});
    // The new text names group 1 only; groups 0, 4 and 10 must be emptied too, unlike with the
    // setter for one group.
    value.SetNum(std::string_view("2K"));
    EXPECT_EQ(value, WithGroups({{1, 2}}));
}

// ---- Display ----

TEST(BigNumber, ShowsShortAndFullForms) {
    struct Case {
        const char* name;
        BigNumber value;
        const char* shortForm;
        const char* fullForm;
    };
    // The short form shows the top group and the group below it divided by 100, without rounding:
    // 1,999 gives 999 / 100 = 9 and so 1.9K, 1,050 gives 50 / 100 = 0 and so 1.0K, and an
    // unnormalised 1500 gives 15 and so 1.15K. The full form pads the lower groups with zeros, 7
    // as 007. A value whose only filled group is negative shows as 0 in the short form but keeps
    // its sign in the full one.
    const std::vector<Case> cases = {
        {"10.34M", Parsed("10.34M"), "10.3M", "10.340.000"},
        {"210.01K", Parsed("210.01K"), "210.0K", "210.010"},
        {"1,240,105", BigNumber(1240105), "1.2M", "1.240.105"},
        {"zero", BigNumber(), "0", "0"},
        {"1,000", BigNumber(1000), "1.0K", "1.000"},
        {"999", BigNumber(999), "999", "999"},
        {"1,999 truncates", BigNumber(1999), "1.9K", "1.999"},
        {"1,050", BigNumber(1050), "1.0K", "1.050"},
        {"-5", BigNumber(-5), "0", "0"},
        {"int max", BigNumber(INT_MAX), "2.1B", "2.147.483.647"},
        {"10K", Parsed("10K"), "10.0K", "10.000"},
        {"2,100,100,000", BigNumber(2100100000), "2.1B", "2.100.100.000"},
        {"7.5a", Parsed("7.5a"), "7.5a", "7.500.000.000.000.000"},
        {"1e3", Parsed("1e3"), "13.0e", "13.000.000.000.000.000.000.000.000"},
        {"top group", WithGroups({{10, 999}, {9, 1}}), "999.0g",
         "999.001.000.000.000.000.000.000.000.000.000"},
        {"padding", WithGroups({{3, 5}, {2, 7}, {1, 42}, {0, 100}}), "5.0B", "5.007.042.100"},
        // Unnormalised groups show as they are.
        {"1500 in group 0", Parsed("1500"), "1500", "1500"},
        {"1500 below a group", WithGroups({{1, 1}, {0, 1500}}), "1.15K", "1.1500"},
        {"negative group", Parsed("-12"), "0", "-12"},
        {"negative lower group", WithGroups({{1, 3}, {0, -5}}), "3.0K", "3.00-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetString(), c.shortForm);
        EXPECT_EQ(c.value.GetStringFull(), c.fullForm);
    }
}

TEST(BigNumber, WriteStringCutsToTheBufferAndReturnsTheWholeLength) {
    const BigNumber value = Parsed("10.34M");
    char text[BigNumber::kMaxStringLength];

    EXPECT_EQ(value.WriteString(text, sizeof(text)), 5u);
    EXPECT_STREQ(text, "10.3M");
    // Three bytes hold two characters and the terminating null, yet the return value stays 5, so a
    // caller can tell that the text was cut. A null buffer of size 0 only measures.
    EXPECT_EQ(value.WriteString(text, 3), 5u);
    EXPECT_STREQ(text, "10");
    EXPECT_EQ(value.WriteString(nullptr, 0), 5u);

    // Extreme groups make the text long: ten digits, a point, INT_MIN / 100 = -21474836 and the
    // suffix come to 21 characters. The length must be strictly less than the buffer's size to
    // leave room for the null.
    const BigNumber longest = WithGroups({{10, INT_MAX}, {9, INT_MIN}});
    const size_t length = longest.WriteString(text, sizeof(text));
    EXPECT_LT(length, sizeof(text));
    EXPECT_EQ(std::string(text), "2147483647.-21474836g");
    EXPECT_EQ(longest.GetString(), text);
}

// ---- Addition and subtraction ----

TEST(BigNumber, AddsAndSubtractsWithCarryAndWrap) {
    const BigNumber nearTop = WithGroups({{10, 999}});
    const BigNumber topUnit = WithGroups({{10, 1}});
    struct Case {
        const char* name;
        BigNumber result;
        BigNumber expected;
    };
    // Sums and differences work modulo 1000^11. For 5 - 7, group 0 becomes -2 + 1000 = 998 and the
    // borrow runs up through every group as 999. INT_MAX + 1 wraps to -2147483648, whose
    // remainders by 1000 are -648, -483, -147 and -2. INT_MIN - 1 wraps to INT_MAX, which is not
    // negative, so it is stored whole and nothing is borrowed.
    const std::vector<Case> cases = {
        {"sum", Parsed("10.34M") + Parsed("210.01K"), BigNumber(10550010)},
        {"difference", Parsed("10.34M") - Parsed("210.01K"), BigNumber(10129990)},
        {"carry through groups", BigNumber(999999) + BigNumber(1), BigNumber(1000000)},
        {"borrow through groups", BigNumber(1000000) - BigNumber(1), BigNumber(999999)},
        {"sum wraps at the top", nearTop + topUnit, BigNumber()},
        {"difference wraps", BigNumber(5) - BigNumber(7),
         WithGroups({{0, 998}, {1, 999}, {2, 999}, {3, 999}, {4, 999}, {5, 999}, {6, 999},
                     {7, 999}, {8, 999}, {9, 999}, {10, 999}})},
        {"unnormalised group carries", Parsed("1500") + BigNumber(), BigNumber(1500)},
        {"negative group stays", Parsed("-12") + BigNumber(1000), WithGroups({{0, -12}, {1, 1}})},
        // The carry wraps the way a 32-bit two's-complement machine wraps.
        {"32-bit carry wraps", WithGroups({{0, INT_MAX}}) + BigNumber(1),
         WithGroups({{0, -648}, {1, -483}, {2, -147}, {3, -2}})},
        {"32-bit difference wraps", WithGroups({{0, INT_MIN}}) - BigNumber(1),
         WithGroups({{0, INT_MAX}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
    EXPECT_EQ((Parsed("10.34M") + Parsed("210.01K")).GetString(), "10.5M");
    EXPECT_EQ((Parsed("10.34M") - Parsed("210.01K")).GetString(), "10.1M");
}

// ---- Scaling by a float ----

TEST(BigNumber, ScalesInSinglePrecisionDroppingEachGroupsFraction) {
    struct Case {
        BigNumber value;
        float factor;
        const char* fullForm;
    };
    // Each group is multiplied and truncated on its own, so 1000 * 1.5 stays 1.000: group 1 holds
    // 1, and 1.5 truncates to 1. With 1234 the lower group still gives 234 * 1.5 = 351. A factor
    // below 1 is first raised by 1000 and the result moved down a group: 7 * 0.5 becomes 3500,
    // which splits into 500 and 3, and the move leaves 3.
    const std::vector<Case> cases = {
        // 810100 * 210 is rounded to 170120992 in single precision.
        {BigNumber(210010), 810100.0f, "170.129.093.000"},
        {BigNumber(1000), 1.5f, "1.000"},
        {BigNumber(1234), 1.5f, "1.351"},
        {BigNumber(1000), 0.5f, "500"},
        {BigNumber(7), 0.5f, "3"},
        {BigNumber(1234567), 0.001f, "1.234"},
        {Parsed("10K"), 0.01f, "100"},
        {BigNumber(999), 1000.0f, "999.000"},
        {Parsed("1500"), 1.0f, "1.500"},
        {WithGroups({{10, 5}, {0, 1}}), 1000.0f, "1.000"},
        {BigNumber(1234), 0.0f, "0"},
        {BigNumber(1234), -0.0f, "0"},
        {BigNumber(1234), 1e-30f, "0"},
        {BigNumber(1234), 1e-40f, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullForm);
        EXPECT_EQ((c.value * c.factor).GetStringFull(), c.fullForm);
    }
    EXPECT_EQ((BigNumber(210010) * 810100.0f).GetString(), "170.1B");
}

TEST_F(BigNumberLog, NegativeFactorGivesZero) {
    EXPECT_EQ(BigNumber(1234) * -2.0f, BigNumber());
    EXPECT_EQ(BigNumber(1234) * -0.5f, BigNumber());
    // A negative group of the right operand is a negative factor too.
    EXPECT_EQ(BigNumber(7) * Parsed("-12"), BigNumber());
}

TEST_F(BigNumberLog, ScalingInRangeWritesNoLogLine) {
    // 999 * 2000000 = 1,998,000,000 still lies below 2^31, so no product is out of range. What
    // carries out of the top group is lost without a message.
    const BigNumber result = WithGroups({{10, 999}, {0, 999}}) * 2000000.0f;
    EXPECT_EQ(result.numbersList[0], 0);
    EXPECT_FALSE(Log::RecentContains("AMOUNT < 0"));
}

TEST_F(BigNumberLog, OverflowingProductLogsAndGivesAWrongResult) {
    // Out of the 32-bit range the product becomes INT32_MIN.
    const BigNumber result = BigNumber(999) * 3000000.0f;
    // 999 * 3000000 is 2,997,000,000, above 2^31 - 1. The message shows the amount before it is
    // split into groups, and the groups below are that same amount's remainders.
    EXPECT_TRUE(Log::RecentContains("AMOUNT < 0 !!! -2147483648"));
    EXPECT_EQ(result, WithGroups({{0, -648}, {1, -483}, {2, -147}, {3, -2}}));
}

TEST_F(BigNumberLog, OverflowingCarryWrapsLogsAndGivesAWrongResult) {
    // 999 * 2149000 rounds to 2146850944; the next group's product plus that carry passes 2^31.
    const BigNumber result = BigNumber(999999) * 2149000.0f;
    // Group 0 keeps 944 and carries 2146850. The next sum is 2146850944 + 2146850 = 2148997794,
    // which wraps by 2^32 to the logged -2145969502; its remainders fill groups 1 to 4.
    EXPECT_TRUE(Log::RecentContains("AMOUNT < 0 !!! -2145969502"));
    EXPECT_EQ(result, WithGroups({{0, 944}, {1, -502}, {2, -969}, {3, -145}, {4, -2}}));
}

// ---- Multiplication and powers ----

TEST(BigNumber, MultipliesTwoValues) {
    const BigNumber tenK = Parsed("10K");
    struct Case {
        const char* name;
        BigNumber result;
        const char* shortForm;
        const char* fullForm;
    };
    // The suffix a stands for 1000^5, so 10K to the fourth, 10^16, shows as 10.0a. In the last row
    // the factor 1000 moves each group up by one: the 3 reaches group 10 and the 7 falls off the
    // top.
    const std::vector<Case> cases = {
        {"10K x 210,010", tenK * BigNumber(210010), "2.1B", "2.100.100.000"},
        {"10K four times", tenK * tenK * tenK * tenK, "10.0a", "10.000.000.000.000.000"},
        {"1,234,567 x 1,000", BigNumber(1234567) * BigNumber(1000), "1.2B", "1.234.567.000"},
        {"by zero", BigNumber(1234567) * BigNumber(), "0", "0"},
        {"groups beyond the top are lost", WithGroups({{10, 7}, {9, 3}}) * BigNumber(1000),
         "3.0g", "3.000.000.000.000.000.000.000.000.000.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result.GetString(), c.shortForm);
        EXPECT_EQ(c.result.GetStringFull(), c.fullForm);
    }
}

TEST(BigNumber, RaisesToWholeAndFractionalPowers) {
    struct Case {
        const char* name;
        BigNumber result;
        BigNumber expected;
    };
    // A fractional power is a straight line between the two neighbouring whole powers, not the
    // true root: 10^2.5 is 100 + (1000 - 100) * 0.5 = 550. Truncation applies here too, so 10^0.5
    // is 1 + 4 = 5, from 9 * 0.5 = 4.5. Whole exponents of 0 or less give 1.
    const std::vector<Case> cases = {
        {"10K^4", BigNumber::Pow(Parsed("10K"), 4), Parsed("10a")},
        {"3^5", BigNumber::Pow(BigNumber(3), 5), BigNumber(243)},
        {"2^120 wraps modulo 1000^11", BigNumber::Pow(BigNumber(2), 120),
         WithGroups({{0, 576}, {1, 344}, {2, 280}, {3, 60}, {4, 807}, {5, 903}, {6, 872},
                     {7, 915}, {8, 784}, {9, 995}, {10, 227}})},
        {"unnormalised base", BigNumber::Pow(Parsed("1500"), 3), WithGroups({{3, 3}, {2, 375}})},
        {"n = 0", BigNumber::Pow(BigNumber(7), 0), BigNumber(1)},
        {"n < 0", BigNumber::Pow(BigNumber(7), -2), BigNumber(1)},
        {"10^2.5", BigNumber::Pow(BigNumber(10), 2.5f), BigNumber(550)},
        {"2^1.5", BigNumber::Pow(BigNumber(2), 1.5f), BigNumber(3)},
        {"10^0.5", BigNumber::Pow(BigNumber(10), 0.5f), BigNumber(5)},
        {"3^2.0", BigNumber::Pow(BigNumber(3), 2.0f), BigNumber(9)},
        {"x < 0", BigNumber::Pow(BigNumber(3), -0.5f), BigNumber(1)},
        // 1,070^3 + (1,070^4 - 1,070^3) / 4 = 328,617,784,750.
        {"1.07K^3.25", BigNumber::Pow(Parsed("1.07K"), 3.25f),
         WithGroups({{0, 750}, {1, 784}, {2, 617}, {3, 328}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.expected);
    }
}

// The group-by-group algorithms as plainly as they can be written: signed 32-bit carries that
// wrap, single-precision products. The class takes shorter paths where they give the same
// result; these random cases check that they do, unnormalised groups and overflow included.
int32_t Wrap(int64_t value) {
    // Going through uint32_t reduces the value modulo 2^32, so 2148997794 comes out as
    // -2145969502.
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

BigNumber PlainAdd(const BigNumber& a, const BigNumber& b) {
    BigNumber result;
    int32_t carry = 0;
    for (int i = 0; i < BigNumber::kGroupCount; ++i) {
        // The sum is taken in 64 bits because signed 32-bit overflow is undefined in C++; only
        // Wrap brings it back to 32. Division and remainder truncate toward zero, so -12 stays -12
        // with no borrow from the next group. The carry left after the top group is dropped.
        carry = Wrap(int64_t{carry} + a.numbersList[i] + b.numbersList[i]);
        result.numbersList[i] = carry % 1000;
        carry /= 1000;
    }
    return result;
}

BigNumber PlainScale(const BigNumber& a, float factor) {
    BigNumber result;
    if (factor == 0.0f) {
        return result;
    }
    int shift = 0;
    // A fraction would be lost when each group's product is truncated, so the factor is raised by
    // 1000 until it is at least 1, and shift counts the groups to move the result down. For 1000 *
    // 0.5 the factor becomes 500, group 1 gets 500, and the move puts it into group 0.
    while (factor < 1.0f) {
        ++shift;
        factor *= 1000.0f;
        // Negative factors do not reach 1 by raising, and tiny ones take too long. After twelve
        // raises the shift exceeds the number of groups, so the copy at the end takes nothing and
        // the result is zero.
        if (shift > 11) {
            break;
        }
    }
    int32_t carry = 0;
    for (int k = 0; k < BigNumber::kGroupCount; ++k) {
        const float product = factor * static_cast<float>(a.numbersList[k]);
        // Casting a float outside the 32-bit range is undefined, so the range is tested first.
        // Both comparisons are false for NaN, which therefore becomes INT_MIN like an overflowing
        // product.
        const bool inRange = product >= -2147483648.0f && product < 2147483648.0f;
        carry = Wrap(int64_t{carry} + (inRange ? static_cast<int32_t>(product) : INT_MIN));
        result.numbersList[k] = carry % 1000;
        carry /= 1000;
    }
    BigNumber shifted;
    for (int k = 0; k + shift < BigNumber::kGroupCount; ++k) {
        shifted.numbersList[k] = result.numbersList[k + shift];
    }
    return shifted;
}

BigNumber PlainMultiply(const BigNumber& a, const BigNumber& b) {
    BigNumber result;
    for (int i = 0; i < BigNumber::kGroupCount; ++i) {
        // Long multiplication: each group of b scales the whole of a, and the partial product
        // moves up i groups before it is added. For 10K * 210,010, group 0 gives 100,000 and group
        // 1 gives 2,100,000 moved up to 2,100,000,000. Negative groups of b act as negative
        // factors and add nothing, so swapping the operands can change the result.
        const BigNumber scaled = PlainScale(a, static_cast<float>(b.numbersList[i]));
        BigNumber shifted;
        for (int k = i; k < BigNumber::kGroupCount; ++k) {
            shifted.numbersList[k] = scaled.numbersList[k - i];
        }
        result = PlainAdd(result, shifted);
    }
    return result;
}

BigNumber PlainSubtract(const BigNumber& a, const BigNumber& b) {
    BigNumber result;
    int32_t borrow = 0;
    for (int i = 0; i < BigNumber::kGroupCount; ++i) {
        const int32_t difference = Wrap(int64_t{a.numbersList[i]} - b.numbersList[i] - borrow);
        borrow = difference < 0 ? 1 : 0;
        // At most one 1000 is borrowed, and a difference above 999 is kept as it is. Unlike
        // PlainAdd, subtraction thus does not normalise: 1500 - 0 leaves 1500 in group 0.
        result.numbersList[i] = difference < 0 ? difference + 1000 : difference;
    }
    return result;
}

BigNumber PlainPow(const BigNumber& a, int n) {
    BigNumber result(1);
    for (int i = 0; i < n; ++i) {
        // The running result stays on the left and the base on the right. The order matters for
        // unnormalised bases, since the two sides are treated differently.
        result = PlainMultiply(result, a);
    }
    return result;
}

// Chooses how a reference power is computed: squaring is valid only when this holds, otherwise the
// multiplications are repeated one by one.
bool IsNormalised(const BigNumber& value) {
    for (int32_t group : value.numbersList) {
        if (group < 0 || group > 999) {
            return false;
        }
    }
    return true;
}

// The plain multiplications by squaring, for exponents too large to repeat them. Valid for
// values with every group in 0..999: on them the plain multiplication is exact arithmetic
// modulo 1000^11, so the order of the multiplications does not matter.
BigNumber PlainPowBySquaring(const BigNumber& a, int n) {
    BigNumber result(1);
    BigNumber square = a;
    // Walks the exponent's binary digits from the lowest: for n = 5 the result takes in a and then
    // a^4. The arithmetic is exact because a product of two groups is at most 999 * 999 = 998001,
    // below 2^24, up to which a float holds every whole number. An n of 0 or less skips the loop
    // and gives 1.
    for (int64_t remaining = n; remaining > 0; remaining /= 2) {
        if (remaining % 2 == 1) {
            result = PlainMultiply(result, square);
        }
        square = PlainMultiply(square, square);
    }
    return result;
}

// A float truncated toward zero into 32 bits, saturating, NaN as 0.
int32_t PlainTruncate(float value) {
    // NaN is the only value that differs from itself; it must leave here, because the range tests
    // below are false for it and the cast would be undefined.
    if (value != value) {
        return 0;
    }
    // The bound is 2^31 because INT_MAX itself has no exact float. Exactly -2^31 does fit, hence
    // the strict comparison for the lower bound.
    if (value >= 2147483648.0f) {
        return INT_MAX;
    }
    if (value < -2147483648.0f) {
        return INT_MIN;
    }
    return static_cast<int32_t>(value);
}

BigNumber PlainPowFractional(const BigNumber& a, float x) {
    const int32_t whole = PlainTruncate(x);
    // The sum is rounded to single precision before it is truncated, and this order shows in
    // results: 16777216 + 1 rounds back to 16777216, so both whole powers are then the same and
    // the fraction adds nothing.
    const float next = x + 1.0f;
    const int32_t nextWhole = PlainTruncate(next);
    // Squaring needs about thirty steps even for INT_MAX, where repeating would not finish in
    // reasonable time. Exponents of 0 or less multiply nothing, so an unnormalised base may take
    // this route as well.
    const bool squaring = IsNormalised(a) || (whole <= 0 && nextWhole <= 0);
    const BigNumber lo = squaring ? PlainPowBySquaring(a, whole) : PlainPow(a, whole);
    const BigNumber hi = squaring ? PlainPowBySquaring(a, nextWhole) : PlainPow(a, nextWhole);
    const float fraction = x - static_cast<float>(whole);
    // Follows the class's order of operations: subtract, scale, add. For 10^2.5 that is 1000 - 100
    // = 900, then 450, then 550.
    return PlainAdd(lo, PlainScale(PlainSubtract(hi, lo), fraction));
}

TEST_F(BigNumberLog, ShortPathsMatchTheGroupByGroupAlgorithms) {
    // The fixed seed repeats the same sequence on each run, so a reported case number can be found
    // again.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> groupCount(0, BigNumber::kGroupCount);
    std::uniform_int_distribution<int> group(0, 999);
    std::uniform_int_distribution<int> wildGroup(-3000, 3000);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<float> factor(0.0f, 4.0f);
    // 999 times a factor passes 2^31 at about 2.1496 million, so this range gives products on both
    // sides of the overflow.
    std::uniform_real_distribution<float> hugeFactor(1.9e6f, 2.5e6f);

    // Mostly normalised values, some with a group out of range.
    auto randomValue = [&] {
        BigNumber value;
        const int count = groupCount(random);
        for (int i = 0; i < count; ++i) {
            value.SetNum(i, group(random));
        }
        // About one value in ten gets a group from -3000..3000, at any position, even above the
        // groups filled so far.
        if (kind(random) == 0) {
            value.SetNum(group(random) % BigNumber::kGroupCount, wildGroup(random));
        }
        return value;
    };

    for (int n = 0; n < 3000; ++n) {
        const BigNumber a = randomValue();
        const BigNumber b = randomValue();
        const float f = kind(random) == 0 ? hugeFactor(random) : factor(random);
        ASSERT_EQ(a + b, PlainAdd(a, b)) << "case " << n;
        ASSERT_EQ(a * f, PlainScale(a, f)) << "case " << n << ", factor " << f;
        ASSERT_EQ(a * b, PlainMultiply(a, b)) << "case " << n;
        // Powers are slow by the plain route, so only every fiftieth case tries one, with
        // exponents 0 to 59.
        if (n % 50 == 0) {
            ASSERT_EQ(BigNumber::Pow(a, n / 50), PlainPow(a, n / 50)) << "case " << n;
        }
    }
}

// Inputs where a shorter path could part from the group algorithms: group and limb boundaries
// (999 / 1000, 10^9 - 1 / 10^9, 10^18, 2^64), carries through every group, the top group,
// unnormalised groups; factors at the edges of the raising by 1000, of the small-product range
// and of single precision; exponents around whole numbers and where powers pass 2^64.
std::vector<BigNumber> HardValues() {
    std::vector<BigNumber> values = {
        BigNumber(),
        BigNumber(1),
        BigNumber(2),
        BigNumber(21),
        BigNumber(999),
        BigNumber(1000),
        BigNumber(1001),
        BigNumber(999999),
        BigNumber(1000000),
        BigNumber(999999999),
        BigNumber(1000000000),
        BigNumber(INT_MAX),
        // 10^18 - 1, 10^18, 2^32, 2^64 - 1, 2^64, 3037000499 (its square is just below 2^63).
        WithGroups({{0, 999}, {1, 999}, {2, 999}, {3, 999}, {4, 999}, {5, 999}}),
        WithGroups({{6, 1}}),
        WithGroups({{0, 296}, {1, 967}, {2, 294}, {3, 4}}),
        WithGroups({{0, 615}, {1, 551}, {2, 709}, {3, 73}, {4, 744}, {5, 446}, {6, 18}}),
        WithGroups({{0, 616}, {1, 551}, {2, 709}, {3, 73}, {4, 744}, {5, 446}, {6, 18}}),
        WithGroups({{0, 499}, {1, 0}, {2, 37}, {3, 3}}),
        WithGroups({{3, 1}, {2, 999}}),
        WithGroups({{8, 999}, {9, 999}}),
        WithGroups({{9, 1}}),
        WithGroups({{10, 1}}),
        WithGroups({{10, 999}}),
        WithGroups({{10, 999}, {0, 1}}),
        WithGroups({{0, 1}, {3, 1}, {6, 1}, {9, 1}}),
        WithGroups({{2, 500}, {5, 500}, {8, 500}}),
        // Unnormalised groups, as the setter and the parser can leave them; up to 1023 they
        // still multiply exactly.
        WithGroups({{0, 1500}}),
        WithGroups({{0, 1000}}),
        WithGroups({{0, 1023}}),
        WithGroups({{0, 1024}}),
        WithGroups({{2, 1000}}),
        WithGroups({{0, 1023}, {1, 1023}, {2, 1023}}),
        WithGroups({{5, 1023}, {8, 1000}}),
        WithGroups({{10, 1023}, {9, 1023}}),
        // A carry into limbs of nines: 1000 in group 0 under 999s up to group 5 and group 8.
        WithGroups({{0, 1000}, {1, 999}, {2, 999}, {3, 999}, {4, 999}, {5, 999}}),
        WithGroups({{0, 1000}, {1, 999}, {2, 999}, {3, 999}, {4, 999}, {5, 999}, {6, 999}, {7, 999}, {8, 999}}),
        WithGroups({{0, 1000}, {1, 999}, {2, 999}, {3, 999}, {4, 999}, {5, 999}, {6, 999}, {7, 999}, {8, 999},
                    {9, 999}, {10, 999}}),
        WithGroups({{0, -1}}),
        WithGroups({{1, 3}, {0, -5}}),
        WithGroups({{5, 2000}, {0, 7}}),
        WithGroups({{10, 1000}}),
        WithGroups({{0, INT_MAX}}),
        WithGroups({{3, INT_MIN}}),
    };
    BigNumber allNines;
    BigNumber all1023;
    // All 999s make 1000^11 - 1, the greatest normalised value, where adding 1 carries through
    // every group. All 1023s put the largest group that is still multiplied exactly into every
    // position.
    for (int i = 0; i < BigNumber::kGroupCount; ++i) {
        allNines.SetNum(i, 999);
        all1023.SetNum(i, 1023);
    }
    values.push_back(allNines);
    values.push_back(all1023);
    return values;
}

TEST_F(BigNumberLog, ScalingMatchesTheGroupAlgorithmOnHardInputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The nextafter pairs sit one float to either side of a limit: just below 1 the factor is
    // raised and the result moved, at 1 it is not. 2149000 overflows through the carry and 3000000
    // in the product itself, while 1e-40 is below the normal float range.
    const std::vector<float> factors = {
        0.0f, -0.0f, 1.0f, std::nextafter(1.0f, 0.0f), std::nextafter(1.0f, 2.0f), 0.5f, 1.5f,
        2.0f / 3.0f, 3.0f, 0.1f, 0.001f, std::nextafter(0.001f, 0.0f), 1e-6f, 999.99994f, 1000.0f,
        1000.0001f, 16777216.0f, 1.9e6f, std::nextafter(1.9e6f, 2.0e6f), 2.0e6f,
        std::nextafter(2.0e6f, 3.0e6f), 2149000.0f, 3.0e6f, 1e-30f, 1e-40f, -1.0f, -0.5f, nan,
        infinity, -infinity,
    };
    for (const BigNumber& value : HardValues()) {
        for (const float factor : factors) {
            ASSERT_EQ(value * factor, PlainScale(value, factor)) << value.GetStringFull() << " * " << factor;
        }
    }
}

TEST_F(BigNumberLog, MultiplicationMatchesTheGroupAlgorithmOnHardInputs) {
    const std::vector<BigNumber> values = HardValues();
    for (const BigNumber& a : values) {
        // Each pair is tried in both orders, as the operands are not interchangeable: -12 * 7 is
        // -84, but 7 * -12 is zero.
        for (const BigNumber& b : values) {
            ASSERT_EQ(a * b, PlainMultiply(a, b)) << a.GetStringFull() << " * " << b.GetStringFull();
        }
    }
}

TEST_F(BigNumberLog, PowersMatchTheGroupAlgorithmsOnHardInputs) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 2147483520 is the largest float below 2^31 and 3.0e9 lies beyond it, so the last whole
    // exponents and the saturated ones are both covered.
    const std::vector<float> exponents = {
        0.0f, -0.0f, 1e-40f, 1e-7f, 0.001f, 0.5f, std::nextafter(0.5f, 0.0f), std::nextafter(0.5f, 1.0f),
        std::nextafter(1.0f, 0.0f), 1.0f, 1.5f, 2.0f, std::nextafter(3.0f, 0.0f), std::nextafter(3.0f, 4.0f),
        5.25f, 10.5f, 15.999f, 20.5f, 31.5f, 32.5f, 63.5f, 64.5f, 100.5f, 16777215.5f, 16777216.0f,
        2147483520.0f, 3.0e9f, -0.5f, -1.5f, -3.0e9f, nan,
    };
    for (const BigNumber& a : HardValues()) {
        for (const float x : exponents) {
            // The plain algorithm repeats the multiplication; on unnormalised values only
            // small exponents are within reach.
            if (!IsNormalised(a) && x > 40.0f) {
                continue;
            }
            ASSERT_EQ(BigNumber::Pow(a, x), PlainPowFractional(a, x)) << a.GetStringFull() << " ^ " << x;
        }
        // These integers call the whole-number Pow, apart from the float version above. For base
        // 2, 64 is the first exponent whose power no longer fits in 64 bits.
        for (const int n : {0, 1, 2, 3, 7, 40, 64, 65, 1000, INT_MAX}) {
            if (!IsNormalised(a) && n > 40) {
                continue;
            }
            const BigNumber expected = IsNormalised(a) ? PlainPowBySquaring(a, n) : PlainPow(a, n);
            ASSERT_EQ(BigNumber::Pow(a, n), expected) << a.GetStringFull() << " ^ " << n;
        }
    }
}

TEST_F(BigNumberLog, FractionalPowersMatchTheGroupAlgorithms) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> groupCount(0, BigNumber::kGroupCount);
    std::uniform_int_distribution<int> group(0, 999);
    std::uniform_int_distribution<int> smallBase(0, 1000);
    std::uniform_real_distribution<float> exponent(0.0f, 40.0f);
    std::uniform_int_distribution<int> kind(0, 2);

    for (int n = 0; n < 2000; ++n) {
        // Small bases whose powers pass 2^64 at some step, and values of any size.
        BigNumber a;
        // About a third of the cases take a value of any size and the rest a base from 0 to 1000.
        // Both kinds are normalised, so the reference can use squaring for every exponent.
        if (kind(random) == 0) {
            const int count = groupCount(random);
            for (int i = 0; i < count; ++i) {
                a.SetNum(i, group(random));
            }
        } else {
            a.SetNum(smallBase(random));
        }
        const float x = exponent(random);
        ASSERT_EQ(BigNumber::Pow(a, x), PlainPowFractional(a, x)) << a.GetStringFull() << " ^ " << x;
    }
}

// ---- Comparison and Max ----

TEST(BigNumber, ComparesGroupsFromTheTopDown) {
    struct Case {
        const char* name;
        BigNumber a;
        BigNumber b;
        int order;  // -1: a < b, 0: equal, 1: a > b
    };
    // The highest group that differs decides, and the lower ones are not looked at: 1 in group 5
    // beats 999 in groups 4 and 0. BigNumber(-3) equals zero because the integer constructor drops
    // negatives, while Parsed("-12") keeps its sign and is below zero.
    const std::vector<Case> cases = {
        {"10.34M vs 210.01K", Parsed("10.34M"), Parsed("210.01K"), 1},
        {"equal", Parsed("10.34M"), BigNumber(10340000), 0},
        {"zero vs zero", BigNumber(), BigNumber(-3), 0},
        {"a higher group decides", WithGroups({{5, 1}}), WithGroups({{4, 999}, {0, 999}}), 1},
        {"the lowest group decides last", BigNumber(1001), BigNumber(1002), -1},
        {"groups are signed", Parsed("-12"), BigNumber(), -1},
        // Groups, not values: 1500 in group 0 is below 1 in group 1.
        {"unnormalised", Parsed("1500"), BigNumber(1000), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All six operators are held to the one expected order, so they cannot disagree with each
        // other; the last check swaps the operands.
        EXPECT_EQ(c.a < c.b, c.order < 0);
        EXPECT_EQ(c.a > c.b, c.order > 0);
        EXPECT_EQ(c.a == c.b, c.order == 0);
        EXPECT_EQ(c.a != c.b, c.order != 0);
        EXPECT_EQ(c.a <= c.b, c.order <= 0);
        EXPECT_EQ(c.a >= c.b, c.order >= 0);
        EXPECT_EQ(c.b < c.a, c.order > 0);
    }
}

TEST(BigNumber, MaxReturnsTheFirstGreatestElement) {
    const std::vector<BigNumber> values = {BigNumber(5), BigNumber(9000), Parsed("9K"),
                                           BigNumber(2)};
    // 9000 and 9K are equal, so only the address shows that the first of them was chosen. The
    // result refers into the vector and is valid no longer than its element.
    EXPECT_EQ(&BigNumber::Max(values), &values[1]);

    const std::vector<BigNumber> later = {BigNumber(5), BigNumber(2), BigNumber(6)};
    EXPECT_EQ(&BigNumber::Max(later), &later[2]);
}

TEST(BigNumber, MaxIsASharedZeroWhenNothingIsAboveZero) {
    const std::vector<BigNumber> none;
    const std::vector<BigNumber> notAboveZero = {BigNumber(), Parsed("-12"), BigNumber()};

    const BigNumber& ofNone = BigNumber::Max(none);
    const BigNumber& ofNotAboveZero = BigNumber::Max(notAboveZero);
    EXPECT_EQ(ofNone, BigNumber());
    // Equal addresses show that both calls return one shared zero and not an element of
    // notAboveZero, though that vector holds zeros of its own.
    EXPECT_EQ(&ofNotAboveZero, &ofNone);
}

}  // namespace
}  // namespace bw
