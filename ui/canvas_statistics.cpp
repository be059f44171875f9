/*
 * Writes the player's statistics into the value labels of the statistics screen and keeps them
 * current while it is open. Reflect ties the labels and bridge names to their scene fields;
 * OnEnable then fills everything at once, and Update repeats that whenever kRefreshSeconds have
 * passed. Both go through Refresh, which only reads the statistics and rewrites the labels from
 * scratch. The deadline in nextRefresh is in unscaled time, so changes to the game's time scale do
 * not alter the pace.
 */
#include "ui/canvas_statistics.h"

#include <fmt/format.h>

#include "engine/core/field_visitor.h"
#include "engine/core/time.h"
#include "game/player_statistics.h"
#include "ui/canvas_widgets.h"

namespace bw {

namespace {

using Widgets = CanvasWidgets;

// The screen refreshes a few times a second: the time played ticks on while it is open.
constexpr float kRefreshSeconds = 0.25f;

constexpr const char* kDash = "\xE2\x80\x94";  // an em dash: not finished

std::string Count(int value) { return fmt::format("{}", value); }

}  // namespace

// Drops the fraction and turns zero or negative input into "0:00". For 11265.9 the total is 11265:
// 3 hours, 187 % 60 = 7 minutes and 45 seconds, giving "3:07:45".
std::string CanvasStatistics::Duration(double seconds) {
    const long total = seconds > 0.0 ? static_cast<long>(seconds) : 0;
    if (total >= 3600) return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
    return fmt::format("{}:{:02}", total / 60, total % 60);
}

void CanvasStatistics::Reflect(FieldVisitor& visitor) {
    visitor.Field("timePlayed", timePlayed);
    visitor.Field("bridgesFinished", bridgesFinished);
    visitor.Field("bridgeNames", bridgeNames);
    visitor.Field("bridgeTimes", bridgeTimes);
    visitor.Field("segmentsBuilt", segmentsBuilt);
    visitor.Field("totalEarned", totalEarned);
    visitor.Field("biggestPayout", biggestPayout);
    visitor.Field("offersTaken", offersTaken);
    visitor.Field("adsWatched", adsWatched);
    visitor.Field("diamondsSpent", diamondsSpent);
}

void CanvasStatistics::Refresh(const PlayerStatistics* statistics) {
    if (!statistics) {
        for (GameObject* value : {timePlayed, bridgesFinished, totalEarned, biggestPayout, offersTaken, adsWatched,
                                  diamondsSpent}) {
            Widgets::SetLabel(value, kDash);
        }
        for (GameObject* value : bridgeTimes) Widgets::SetLabel(value, kDash);
        for (GameObject* value : segmentsBuilt) Widgets::SetLabel(value, kDash);
        return;
    }
    const PlayerStatistics& stats = *statistics;
    Widgets::SetLabel(timePlayed, Duration(stats.playSeconds));
    Widgets::SetLabel(bridgesFinished, Count(static_cast<int>(stats.finishedBridges.size())));
    // Row i pairs bridgeTimes[i] with bridgeNames[i]. A row without a name, or whose bridge is not
    // among the finished ones, keeps the dash; if a name occurs twice, the later entry wins.
    for (size_t i = 0; i < bridgeTimes.size(); ++i) {
        std::string text = kDash;
        for (const PlayerStatistics::FinishedBridge& bridge : stats.finishedBridges) {
            if (i < bridgeNames.size() && bridge.name == bridgeNames[i]) text = Duration(bridge.seconds);
        }
        Widgets::SetLabel(bridgeTimes[i], text);
    }
    // Teams are matched by position, and the shorter list ends the loop so neither is read past
    // its end.
    for (size_t team = 0; team < segmentsBuilt.size() && team < stats.segmentsBuilt.size(); ++team) {
        Widgets::SetLabel(segmentsBuilt[team], Count(stats.segmentsBuilt[team]));
    }
    Widgets::SetLabel(totalEarned, stats.totalEarned.GetString());
    Widgets::SetLabel(biggestPayout, stats.biggestPayout.GetString());
    Widgets::SetLabel(offersTaken, Count(stats.offersTaken));
    Widgets::SetLabel(adsWatched, Count(stats.adsWatched));
    Widgets::SetLabel(diamondsSpent, Count(stats.diamondsSpent));
}

void CanvasStatistics::OnEnable() {
    Refresh(PlayerStatistics::instance);
    nextRefresh = Time::unscaledTime + kRefreshSeconds;
}

void CanvasStatistics::Update() {
    if (Time::unscaledTime < nextRefresh) return;
    // Counted from now rather than from the old deadline, so one long frame leads to one refresh
    // and not to several in a row.
    nextRefresh = Time::unscaledTime + kRefreshSeconds;
    Refresh(PlayerStatistics::instance);
}

}  // namespace bw
