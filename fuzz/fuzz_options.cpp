// The checks of the game's numeric options, against CLI11's own conversion: whatever text a
// check accepts must convert into the option's type as a finite value inside the option's
// range, so an accepted option can never turn into a different number (octal, overflow, NaN).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <CLI/CLI.hpp>

#include "app/options_check.h"

namespace {

template <class T>
void CheckAccepted(const CLI::Validator& check, const bw::OptionRange& range, const std::string& input) {
    std::string text = input;
    if (!check(text).empty()) {
        return;
    }
    T value{};
    if (!CLI::detail::lexical_cast(text, value)) {
        std::abort();  // accepted, yet the option would fail to convert
    }
    const double asDouble = static_cast<double>(value);
    // A float option may round its ends by a float's precision.
    const double slack = std::is_same_v<T, float> ? 1e-6 * std::max(1.0, range.high) : 0.0;
    if (!std::isfinite(asDouble) || asDouble < range.low - slack || asDouble > range.high + slack) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // The options of the game binary, each with its range and its type.
    CheckAccepted<double>(bw::OptionCheck::Number(bw::kGameSecondsRange), bw::kGameSecondsRange, text);
    CheckAccepted<float>(bw::OptionCheck::Number(bw::kSpeedRange), bw::kSpeedRange, text);
    CheckAccepted<float>(bw::OptionCheck::Number(bw::kBuiltPercentRange), bw::kBuiltPercentRange, text);
    CheckAccepted<int64_t>(bw::OptionCheck::WholeNumber(bw::kFramesRange), bw::kFramesRange, text);
    CheckAccepted<int64_t>(bw::OptionCheck::WholeNumber(bw::kSeedRange), bw::kSeedRange, text);
    CheckAccepted<int>(bw::OptionCheck::WholeNumber(bw::kWindowSideRange), bw::kWindowSideRange, text);
    CheckAccepted<int>(bw::OptionCheck::WholeNumber(bw::kSceneRange), bw::kSceneRange, text);
    CheckAccepted<int>(bw::OptionCheck::WholeNumber(bw::kBridgesRange), bw::kBridgesRange, text);
    return 0;
}
