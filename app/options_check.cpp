#include "app/options_check.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

namespace bw {

namespace {

std::string Expected(const OptionRange& range) {
    return fmt::format("give {} from {} to {}", range.what, range.low, range.high);
}

// A leading '+' is allowed, as a person may write it; from_chars does not take it.
std::string_view WithoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    return text;
}

// Each check leaves the accepted text in its plain decimal form: CLI11 reads integers in the C
// way, so "010" would become 8 and "08" an error, while the person meant 10 and 8.
std::string CheckNumber(std::string& text, const OptionRange& range) {
    const std::string_view digits = WithoutPlus(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || end != digits.data() + digits.size()) {
        return fmt::format("\"{}\" is not a number; {}", text, Expected(range));
    }
    if (error == std::errc::result_out_of_range) {
        return fmt::format("{} is out of range; {}", text, Expected(range));
    }
    if (error != std::errc() || !std::isfinite(value)) {
        return fmt::format("{} is not a finite number; {}", text, Expected(range));
    }
    if (value < range.low || value > range.high) {
        return fmt::format("{} is out of range; {}", text, Expected(range));
    }
    text = fmt::format("{}", value);
    return {};
}

std::string CheckWholeNumber(std::string& text, const OptionRange& range) {
    const std::string_view digits = WithoutPlus(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || end != digits.data() + digits.size() ||
        (error != std::errc() && error != std::errc::result_out_of_range)) {
        return fmt::format("\"{}\" is not a whole number; {}", text, Expected(range));
    }
    const double asDouble = static_cast<double>(value);
    if (error == std::errc::result_out_of_range || asDouble < range.low || asDouble > range.high) {
        return fmt::format("{} is out of range; {}", text, Expected(range));
    }
    text = fmt::format("{}", value);
    return {};
}

}  // namespace

CLI::Validator OptionCheck::Number(const OptionRange& range) {
    return CLI::Validator([range](std::string& text) { return CheckNumber(text, range); },
                          fmt::format("{} to {}", range.low, range.high));
}

CLI::Validator OptionCheck::WholeNumber(const OptionRange& range) {
    return CLI::Validator([range](std::string& text) { return CheckWholeNumber(text, range); },
                          fmt::format("{} to {}", range.low, range.high));
}

std::optional<int> ParseOptions(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Prints the help, the version or the message; a refusal is a usage error.
        return app.exit(error) == 0 ? 0 : kUsageExitCode;
    }
    return std::nullopt;
}

}  // namespace bw
