/*
 * Turns frame times into whole played seconds and, on a completed minute, into reports and
 * milestones. Awake has to run first, because it claims the single instance and loads the
 * milestone flags that OnMinute tests. After that Update feeds Advance, which calls OnMinute. The
 * count is static and read back through the preference store.
 */
#include "services/playtime_achivements.h"

#include <cmath>
#include <ctime>

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "services/adapters/app_metrics.h"
#include "services/adapters/attribution.h"
#include "services/adapters/event_analytics.h"
#include "services/impression_achivements.h"

namespace bw {

namespace {

// The key uses the milestone's own number, not its array position: the 5-minute entry is first but
// has number 5. Reordering the array therefore keeps stored flags valid, while renumbering would
// not.
std::string FlagKey(const PlaytimeAchivement& achivement) {
    return "playTimeAchivements_" + std::to_string(achivement.NumberOfAchivement);
}

}  // namespace

void PlaytimeAchivements::Awake() {
    // A second tracker leaves before touching the store or the shared count.
    if (instance && instance != this) {
        Destroy(gameObject());
        return;
    }
    instance = this;
    PreferenceStore& store = PreferenceStore::Current();
    oneSec = 0.0f;
    // The static value outlives a tracker, and Get falls back to it when the key is missing, so it
    // is reset here.
    if (!store.HasKey(playTime.Name())) {
        playTime = Saveable<int>{"playTime", 0};  // a new installation starts from nothing
    }
    if (!store.HasKey(startTime.Name())) {
        startTime.Set(static_cast<long long>(std::time(nullptr)));
    }
    // Number 0, the 40-minute milestone, doubles as the marker that all the flags were written
    // once.
    if (!store.HasKey("playTimeAchivements_0")) {
        for (const PlaytimeAchivement& achivement : Achivements) {
            store.SetInt(FlagKey(achivement), 0);
        }
    } else {
        for (PlaytimeAchivement& achivement : Achivements) {
            achivement.Achived = store.GetInt(FlagKey(achivement)) == 1;
        }
    }
    store.Flush();
    DontDestroyOnLoad(gameObject()->Root());
}

void PlaytimeAchivements::OnDestroy() {
    // A duplicate destroyed by Awake must not clear the surviving tracker's pointer.
    if (instance == this) {
        instance = nullptr;
    }
}

void PlaytimeAchivements::Update() { Advance(Time::deltaTime); }

void PlaytimeAchivements::Advance(float frameSeconds) {
    oneSec += frameSeconds;
    if (oneSec < 1.0f) {
        return;
    }
    // A long frame counts several seconds at once: 2.5 adds 2.
    const int played = playTime.Get() + static_cast<int>(std::floor(oneSec));
    playTime.Set(played);
    oneSec = 0.0f;
    // Only the frame that completed a minute; a frame that jumps past a boundary skips it.
    if (played % 60 == 0) {
        OnMinute(played / 60);
    }
}

void PlaytimeAchivements::OnMinute(int minutes) {
    ++minutesReported;
    const int seconds = minutes * 60;
    Log::Info(fmt::format("<color=blue>PlayTime: {} min.</color>", minutes));
    // True at minutes 25, 50, 75 and 100 only; minute 125 gives 7500 seconds, over the limit.
    if (seconds % 1500 == 0 && seconds < 6001) {
        EventAnalytics::Current().LogEvent(fmt::format("PlayTime:{}minutes", minutes));
    }

    AppMetricsProfile profile = {{"PlayTime", minutes}};
    if (const ImpressionAchivements* impressions = ImpressionAchivements::instance) {
        // Without an impression the density is left out, which also avoids dividing by zero.
        if (impressions->userRewardedImpressions > 0) {
            profile.emplace_back("Rewarded Density", minutes / impressions->userRewardedImpressions);
        }
        if (impressions->userInterImpressions > 0) {
            profile.emplace_back("Inter Density", minutes / impressions->userInterImpressions);
        }
    }
    AppMetrics& metrics = AppMetrics::Current();
    metrics.ReportUserProfile(profile);
    metrics.SendEventsBuffer();

    bool reached = false;
    PreferenceStore& store = PreferenceStore::Current();
    for (PlaytimeAchivement& achivement : Achivements) {
        // Comparing with less-than instead of equality lets a milestone whose minute was skipped
        // still fire at the next reported minute.
        if (achivement.Achived || !(achivement.Value < static_cast<float>(minutes))) {
            continue;
        }
        EventAnalytics::Current().LogEvent(fmt::format("PlayTime_{}", achivement.Value));
        Log::Info(fmt::format("Achivement unlocked and send: PlayTime_{}", achivement.Value));
        Attribution::Current().TrackEvent(fmt::format("playtime_{}", achivement.Value));
        achivement.Achived = true;
        store.SetInt(FlagKey(achivement), 1);
        reached = true;
    }
    if (reached) {
        store.Flush();
    }
}

}  // namespace bw
