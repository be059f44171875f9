#pragma once
// CanvasStatistics: the statistics screen opened from the settings panel. One scrolling list
// of rows, each a text from the localization table and a value this component writes from
// PlayerStatistics while the screen is shown: time played, the bridges finished and the time
// each took, segments per team, money earned, the biggest payout, offers, ads and diamonds.
//
//   {"type": "CanvasStatistics", "timePlayed": "Canvas/StatisticsPanel/.../Value", ...}

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace bw {

class GameObject;
class PlayerStatistics;

class CanvasStatistics : public Component {
public:
    // ---- set by the scene: the value label of each row ----
    GameObject* timePlayed = nullptr;
    GameObject* bridgesFinished = nullptr;
    std::vector<std::string> bridgeNames;        // the bridges of the rows below, in order
    std::vector<GameObject*> bridgeTimes;        // time each took; a dash while unfinished
    std::vector<GameObject*> segmentsBuilt;      // RED, BLUE, YELLOW
    GameObject* totalEarned = nullptr;
    GameObject* biggestPayout = nullptr;
    GameObject* offersTaken = nullptr;
    GameObject* adsWatched = nullptr;
    GameObject* diamondsSpent = nullptr;

    // ---- called by other components ----
    // Writes every value from the statistics (dashes without them).
    void Refresh(const PlayerStatistics* statistics);
    // "0:42", "12:05", "3:07:45": minutes and seconds, hours when there are any.
    static std::string Duration(double seconds);

    // ---- lifecycle ----
    const char* TypeName() const override { return "CanvasStatistics"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void Update() override;

private:
    float nextRefresh = 0.0f;
};

}  // namespace bw
