// Outside files read by the game and its tools: whatever an event log line or the maker's
// links file holds, reading it must neither crash nor hit undefined behaviour, and every
// line is either an event or a bad line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "services/adapters/event_log_summary.h"
#include "services/maker_links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    for (const auto clock : {bw::EventLogSummary::Clock::Game, bw::EventLogSummary::Clock::Wall}) {
        bw::EventLogSummary summary(clock);
        summary.AddLine(text, 1);
        if (summary.events + static_cast<int64_t>(summary.badLines.size()) > 1) std::abort();
        std::ostringstream out;
        summary.Print(out);
    }

    std::vector<std::string> problems;
    const bw::MakerLinks links = bw::MakerLinks::Parse(text, "maker_links.json", &problems);
    (void)links.FeedbackMailUrl();
    return 0;
}
