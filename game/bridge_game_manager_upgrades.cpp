// BridgeGameManager: what each upgrade level is worth (build speed, power, critical chance,
// worker count) and the modifiers that scale it: boosts, the construction manager, team
// bonuses and the remote values.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "services/adapters/remote_config.h"

namespace bw {

namespace {

// Reads a remote value the same way on every device: digits, an optional sign, a point as the
// decimal mark and an optional exponent, with white space around it. Empty when it is not such
// a number (or not finite).
std::optional<double> ParseInvariantNumber(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// The remote tuning values and the ranges a designer may move them in. A value outside its
// range is clamped to the nearer end; one that is not a number takes the default.
struct RemoteValue {
    const char* key;
    const char* defaultText;
    float defaultValue;
    float low;
    float high;
    float BridgeGameManager::*field;
};

constexpr RemoteValue kRemoteValues[] = {
    // Seconds between interstitial ads: 0 would show one every frame.
    {"interad", "60", 60.0f, 15.0f, 3600.0f, &BridgeGameManager::interstitialAdTime},
    // Scales every payout: 0 pays nothing.
    {"concoin", "1", 1.0f, 0.1f, 10.0f, &BridgeGameManager::remoteConfigCoinModifier},
    // Scales every team's power: 0 stops the building.
    {"constr", "1", 1.0f, 0.1f, 10.0f, &BridgeGameManager::remoteConfigStrengthModifier},
};

}  // namespace

int BridgeGameManager::GetWorkerLevelWorkerNumber(WorkerColor color) const {
    switch (color) {
        case WorkerColor::RED: return workerLevelWorkerNumberRed;
        case WorkerColor::BLUE: return workerLevelWorkerNumberBlue;
        case WorkerColor::YELLOW: return workerLevelWorkerNumberYellow;
    }
    return 0;
}

int BridgeGameManager::GetWorkerLevelPower(WorkerColor color) const {
    switch (color) {
        case WorkerColor::RED: return workerLevelPowerRed;
        case WorkerColor::BLUE: return workerLevelPowerBlue;
        case WorkerColor::YELLOW: return workerLevelPowerYellow;
    }
    return 0;
}

int BridgeGameManager::GetWorkerLevelCritical(WorkerColor color) const {
    switch (color) {
        case WorkerColor::RED: return workerLevelCriticalRed;
        case WorkerColor::BLUE: return workerLevelCriticalBlue;
        case WorkerColor::YELLOW: return workerLevelCriticalYellow;
    }
    return 0;
}

float BridgeGameManager::GetBuildSpeedMultiplier() const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    return data ? data->GetBuildSpeedMultiplier(BridgeIndex(), globalLevelSpeed) : 1.0f;
}

float BridgeGameManager::GetWorkerPowerValue(WorkerColor color) const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    if (!data) {
        return 0.0f;
    }
    float power = data->GetWorkerPowerBaseValue(BridgeIndex(), GetWorkerLevelPower(color));
    power *= remoteConfigStrengthModifier;
    power *= constructionManagerActive ? 2.0f : 1.0f;
    power *= workerPowerDoubleTimer > 0.0f ? 2.0f : 1.0f;
    power *= workerPowerQuadrupleTimer > 0.0f ? 4.0f : 1.0f;
    power *= doublePowerEventActive ? 2.0f : 1.0f;  // the double-power event taken from its offer
    return power;
}

float BridgeGameManager::GetWorkerCriticalValue(WorkerColor color) const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    return data ? data->GetWorkerCriticalValue(BridgeIndex(), GetWorkerLevelCritical(color)) : 0.0f;
}

float BridgeGameManager::GetWorkerNumberValue(WorkerColor color) const {
    const BridgeDataManager* data = BridgeDataManager::instance;
    return data ? data->GetWorkerNumberValue(BridgeIndex(), GetWorkerLevelWorkerNumber(color)) : 0.0f;
}

float BridgeGameManager::GetTeamSpeedModifier(WorkerColor color) const {
    switch (color) {
        case WorkerColor::RED: return redTeamSpeedMod;
        case WorkerColor::BLUE: return blueTeamSpeedMod;
        case WorkerColor::YELLOW: return yellowTeamSpeedMod;
    }
    return 0.0f;
}

float BridgeGameManager::GetWorkerSpeedFactor(WorkerColor color, float multiplier) const {
    float factor = 1.0f + GetTeamSpeedModifier(color) + (constructionManagerActive ? 0.5f : 0.0f);
    factor *= multiplier;
    // Either speed boost doubles: the quadruple one is not four times.
    factor *= workerSpeedDoubleTimer > 0.0f ? 2.0f : 1.0f;
    factor *= workerSpeedQuadrupleTimer > 0.0f ? 2.0f : 1.0f;
    factor *= doubleSpeedEventActive ? 2.0f : 1.0f;  // the double-speed event taken from its offer
    return factor;
}

void BridgeGameManager::SetTeamSpeedModifier(WorkerColor color, float value) {
    switch (color) {
        case WorkerColor::RED: redTeamSpeedMod = value; break;
        case WorkerColor::BLUE: blueTeamSpeedMod = value; break;
        case WorkerColor::YELLOW: yellowTeamSpeedMod = value; break;
    }
    SetupSpeeds(1.0f);
    SaveState();
}

void BridgeGameManager::SetModifiersFromRemoteConfigs() {
    for (const RemoteValue& remote : kRemoteValues) {
        const std::string text = RemoteConfig::Current().GetValue(remote.key, remote.defaultText);
        const std::optional<double> number = ParseInvariantNumber(text);
        float value = remote.defaultValue;
        std::string problem;
        if (!number) {
            problem = "is not a number";
        } else {
            // Compared as the float it becomes, so "0.1" is the range's own 0.1.
            const double largest = std::numeric_limits<float>::max();
            const float asFloat = static_cast<float>(std::clamp(*number, -largest, largest));
            value = std::clamp(asFloat, remote.low, remote.high);
            if (value != asFloat) {
                problem = fmt::format("is outside {} to {}", remote.low, remote.high);
            }
        }
        this->*remote.field = value;

        // One line per rejected value: not again while the same text stays, however often the
        // values are applied.
        if (problem.empty()) {
            rejectedRemoteValues.erase(remote.key);
            continue;
        }
        const auto [entry, isNew] = rejectedRemoteValues.try_emplace(remote.key, text);
        if (!isNew && entry->second == text) {
            continue;
        }
        entry->second = text;
        Log::Warningf("remote value \"{}\" = \"{}\" {}; using {}", remote.key, text, problem, value);
    }
}

float BridgeGameManager::GetWorkerSpeedMultiplier() const {
    if (tripleSpeedEventActive) {
        return 3.0f;
    }
    if (doubleSpeedEventActive) {
        return 2.0f;
    }
    return tapSpeedupActive ? 1.5f : 1.0f;
}

float BridgeGameManager::GetWorkerPowerMultiplier() const {
    if (triplePowerEventActive) {
        return 3.0f;
    }
    return doublePowerEventActive ? 2.0f : 1.0f;
}

}  // namespace bw
