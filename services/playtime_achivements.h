#pragma once
// PlaytimeAchivements: counts the seconds played and, each time a full minute completes, keeps
// the app-metrics service's user profile up to date and fires the play-time milestones passed
// (strictly: the 5-minute one when the sixth minute completes). Each milestone is reported once
// per installation and its flag stored under "playTimeAchivements_" + its number; the seconds
// played are kept under "playTime", the first start under "startTime". One tracker lives from
// the first scene on.

#include <array>

#include "engine/core/component.h"
#include "services/saveable.h"

namespace bw {

struct PlaytimeAchivement {
    float Value = 0.0f;  // minutes
    bool Achived = false;
    int NumberOfAchivement = 0;
};

class PlaytimeAchivements : public Component {
public:
    // ---- kept ----
    std::array<PlaytimeAchivement, 8> Achivements = {{{5, false, 5},
                                                      {10, false, 6},
                                                      {20, false, 7},
                                                      {40, false, 0},
                                                      {80, false, 1},
                                                      {150, false, 2},
                                                      {250, false, 3},
                                                      {400, false, 4}}};
    int minutesReported = 0;  // full minutes this tracker reported

    static inline PlaytimeAchivements* instance = nullptr;
    static inline Saveable<int> playTime{"playTime", 0};  // whole seconds played
    static inline Saveable<long long> startTime{"startTime", 0};  // seconds since 1970 of the first start
    static inline float oneSec = 0.0f;                   // the part of a second not yet counted

    // One frame of play (the per-frame step with its frame time).
    void Advance(float frameSeconds);

    // ---- lifecycle ----
    const char* TypeName() const override { return "PlaytimeAchivements"; }
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void OnMinute(int minutes);
};

}  // namespace bw
