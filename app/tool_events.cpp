// bridgewright-events: summarises the game's analytics event log (events.jsonl in the data
// directory, and its rotated events.<n>.jsonl): events by name and per minute. Lines that are
// not events are reported on stderr with their file and line number and left out.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "services/adapters/event_log_summary.h"

int main(int argc, char** argv) {
    CLI::App app{"Summarise Bridgewright's analytics event log: events by name and per minute"};
    std::vector<std::string> files;
    bool wallClock = false;
    app.add_option("files", files, "Event logs (events.jsonl, events.1.jsonl, ...)")->required();
    app.add_flag("--wall-clock", wallClock, "Count per minute of the wall clock (UTC) instead of minutes of play");
    CLI11_PARSE(app, argc, argv);

    bw::EventLogSummary summary(wallClock ? bw::EventLogSummary::Clock::Wall : bw::EventLogSummary::Clock::Game);
    int status = 0;
    for (const std::string& file : files) {
        if (!summary.AddFile(file)) {
            std::cerr << "bridgewright-events: cannot read " << file << "\n";
            status = 1;
        }
    }
    for (const bw::EventLogSummary::BadLine& bad : summary.badLines) {
        std::cerr << bad.file << ":" << bad.number << ": " << bad.reason << "\n";
    }
    summary.Print(std::cout);
    return status;
}
