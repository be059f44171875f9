#pragma once
// The checks of the game's numeric command-line options. Each value must be a number read in
// full from its text, finite and inside its range, so NaN, infinities, overflowing integers and
// a clock that never moves are refused before the game starts instead of hanging it or being
// taken for something else:
//
//     app.add_option("--speed", speed, "...")->transform(bw::OptionCheck::Number(bw::kSpeedRange));
//     if (const std::optional<int> exitCode = bw::ParseOptions(app, argc, argv)) return *exitCode;
//
// The ranges are the README's.

#include <cstdint>
#include <optional>

#include <CLI/CLI.hpp>

namespace bw {

struct OptionRange {
    double low;
    double high;
    const char* what;  // "a time scale": the message says "give a time scale from 0.01 to 1000"
};

// Ten years of game time, in seconds: longer than any soak a person or a script runs.
inline constexpr double kTenGameYearsSeconds = 10.0 * 365.0 * 24.0 * 3600.0;

inline constexpr OptionRange kSpeedRange{0.01, 1000.0, "a time scale"};
inline constexpr OptionRange kGameSecondsRange{0.0, kTenGameYearsSeconds, "a game time in seconds"};
inline constexpr OptionRange kFramesRange{0.0, 1.0e10, "a frame count"};
inline constexpr OptionRange kBuiltPercentRange{0.0, 100.0, "a built share in percent"};
inline constexpr OptionRange kWindowSideRange{64.0, 8192.0, "a size in pixels"};
inline constexpr OptionRange kSeedRange{0.0, 4294967295.0, "a seed"};
inline constexpr OptionRange kSceneRange{0.0, 1000.0, "a scene index"};
inline constexpr OptionRange kBridgesRange{1.0, 100.0, "a number of bridges"};

// Both leave an accepted text in plain decimal form for CLI11's own conversion, so they are
// added with transform (check would hand them a copy).
class OptionCheck {
public:
    // A finite decimal number (an exponent allowed) within the range.
    static CLI::Validator Number(const OptionRange& range);
    // A whole number, written in digits, within the range.
    static CLI::Validator WholeNumber(const OptionRange& range);
};

// Parses the command line. None: the game runs. Otherwise the exit code: 0 after --help or
// --version, 2 (with CLI11's message on stderr) for any option that is refused.
std::optional<int> ParseOptions(CLI::App& app, int argc, char** argv);

inline constexpr int kUsageExitCode = 2;

}  // namespace bw
