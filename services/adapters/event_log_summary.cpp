/*
 * Turns lines of JSON into counts and prints them as a text report. AddFile feeds AddLine, which
 * checks a line completely before it touches a counter, so a rejected line adds one entry to
 * badLines and nothing else. The clock chosen at construction decides which time field a line must
 * have, which per-minute map grows and which one Print shows. Counts add up over calls, so several
 * files can go into one summary.
 */
#include "services/adapters/event_log_summary.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace bw {

namespace {

// Accepts '\r' because AddFile reads in binary mode, where a Windows line end leaves one behind.
// Empty text counts as blank too.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// "2025-03-01T09:30" from "2025-03-01T09:30:12.250Z"; empty when the text has another form.
std::string WallMinute(const std::string& time) {
    // The length test comes first so that the fixed positions below can be read. It asks for 17
    // characters, so something must follow the minute.
    if (time.size() < 17 || time[4] != '-' || time[7] != '-' || time[10] != 'T' || time[13] != ':') {
        return "";
    }
    for (const size_t digit : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u, 11u, 12u, 14u, 15u}) {
        if (time[digit] < '0' || time[digit] > '9') {
            return "";
        }
    }
    return time.substr(0, 16);
}

}  // namespace

void EventLogSummary::AddLine(std::string_view text, int64_t number, std::string_view file) {
    if (IsBlank(text)) {
        return;
    }
    auto bad = [&](std::string reason) { badLines.push_back({std::string(file), number, std::move(reason)}); };
    // With exceptions turned off, a parse error comes back as a discarded value, which the next
    // test turns into a bad line.
    const nlohmann::json line = nlohmann::json::parse(text, nullptr, false);
    if (line.is_discarded()) {
        bad("not JSON");
        return;
    }
    if (!line.is_object()) {
        bad("not a JSON object");
        return;
    }
    const auto name = line.find("name");
    if (name == line.end() || !name->is_string()) {
        bad("no \"name\" text");
        return;
    }
    const auto parameters = line.find("parameters");
    if (parameters != line.end() && !parameters->is_object()) {
        bad("\"parameters\" is not an object");
        return;
    }
    int64_t gameMinute = 0;
    std::string wallMinute;
    if (clock == Clock::Game) {
        const auto gameTime = line.find("game_time");
        if (gameTime == line.end() || !gameTime->is_number()) {
            bad("no \"game_time\" number");
            return;
        }
        const double seconds = gameTime->get<double>();
        // The range check has to come before the cast below: converting NaN or a value too large
        // for int64_t is undefined.
        if (!std::isfinite(seconds) || seconds < 0.0 || seconds > kLargestGameTime) {
            bad("\"game_time\" out of range");
            return;
        }
        // Rounds down to whole minutes: 59.9 seconds falls in minute 0 and 61.0 in minute 1.
        gameMinute = static_cast<int64_t>(seconds / 60.0);
    } else {
        const auto time = line.find("time");
        wallMinute = time != line.end() && time->is_string() ? WallMinute(time->get<std::string>()) : "";
        if (wallMinute.empty()) {
            bad("no \"time\" of the form 2025-03-01T09:30:12Z");
            return;
        }
    }

    std::string key = name->get<std::string>();
    // A nameless event is grouped by its parameters as compact JSON. The library keeps object keys
    // sorted, so {"b":1,"a":2} and {"a":2,"b":1} share one key. The replace handler makes dump
    // substitute invalid UTF-8 where it would otherwise throw.
    if (key.empty()) {
        key = "(parameters) " + (parameters != line.end() ? parameters->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                                          : std::string("{}"));
    }
    const auto channel = line.find("channel");
    if (channel != line.end() && !channel->is_string()) {
        bad("\"channel\" is not text");
        return;
    }
    if (channel != line.end()) {
        // An outside service's line: counted under its channel too, "[channel] name".
        key = "[" + channel->get<std::string>() + "] " + key;
        ++byChannel[channel->get<std::string>()];
    }
    // Counting starts only here, apart from the channel count just above, because no later step
    // can reject the line.
    ++events;
    ++byName[key];
    if (clock == Clock::Game) {
        ++byGameMinute[gameMinute];
    } else {
        ++byWallMinute[wallMinute];
    }
    // The session is optional: an event without one, or with one that is not text, is still
    // counted.
    const auto session = line.find("session");
    if (session != line.end() && session->is_string()) {
        sessions.insert(session->get<std::string>());
    }
}

bool EventLogSummary::AddFile(const std::string& path) {
    std::ifstream stream(path, std::ios::binary);
    if (!stream) {
        return false;
    }
    std::string text;
    int64_t number = 0;
    // The number rises for blank lines as well, so a bad line's number matches what a text editor
    // shows.
    while (std::getline(stream, text)) {
        AddLine(text, ++number, path);
    }
    return true;
}

void EventLogSummary::Print(std::ostream& out) const {
    out << fmt::format("{} events in {} session{}, {} bad line{}\n", events, sessions.size(),
                       sessions.size() == 1 ? "" : "s", badLines.size(), badLines.size() == 1 ? "" : "s");

    std::vector<std::pair<std::string, int64_t>> names(byName.begin(), byName.end());
    // The map delivers names in alphabetical order and the stable sort keeps that order among
    // equal counts, so the same log gives the same report.
    std::stable_sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    out << "\nby name:\n";
    for (const auto& [name, count] : names) {
        out << fmt::format("  {:>6}  {}\n", count, name);
    }

    if (!byChannel.empty()) {
        out << "\nby outside service:\n";
        for (const auto& [channel, count] : byChannel) {
            out << fmt::format("  {:>6}  {}\n", count, channel);
        }
    }

    if (clock == Clock::Game) {
        out << "\nper minute of play:\n";
        // Quiet minutes show as 0 between the first and the last, unless the span is huge.
        const bool fill = !byGameMinute.empty() && byGameMinute.rbegin()->first - byGameMinute.begin()->first < 10000;
        // The next minute due for a row. With events in minutes 3 and 6, the inner loop adds zero
        // rows for 4 and 5 before 6 is printed.
        int64_t next = byGameMinute.empty() ? 0 : byGameMinute.begin()->first;
        for (const auto& [minute, count] : byGameMinute) {
            for (; fill && next < minute; ++next) {
                out << fmt::format("  {:>4}:00  {:>6}\n", next, 0);
            }
            // The bar stops at 60 marks to keep rows short; the number beside it stays exact.
            out << fmt::format("  {:>4}:00  {:>6}  {}\n", minute, count, std::string(std::min<int64_t>(count, 60), '#'));
            next = minute + 1;
        }
    } else {
        out << "\nper minute (UTC):\n";
        // Text order is time order here because every key has the same fixed-width form. Minutes
        // without events get no row.
        for (const auto& [minute, count] : byWallMinute) {
            out << fmt::format("  {}  {:>6}  {}\n", minute, count, std::string(std::min<int64_t>(count, 60), '#'));
        }
    }
}

}  // namespace bw
