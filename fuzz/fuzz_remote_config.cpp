// remote_config.json is outside data: any bytes in it must be read without a crash, and
// whatever it says, the game's tuning values that come from it stay inside their ranges.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/memory_preference_store.h"
#include "game/bridge_game_manager.h"
#include "services/adapters/remote_config.h"

namespace {

bool Inside(float value, float low, float high) { return value >= low && value <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bw::MemoryPreferenceStore store;
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("bw-fuzz-remote-" + std::to_string(::getpid()) + ".json");
    static bw::BridgeGameManager* game = [] {
        bw::Log::SetStderrEnabled(false);
        bw::PreferenceStore::SetCurrent(&store);
        return bw::GameObject::Create("GameManager")->AddComponent<bw::BridgeGameManager>();
    }();

    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    bw::RemoteConfig& remote = bw::RemoteConfig::Current();
    remote.Open(file);
    game->SetModifiersFromRemoteConfigs();
    if (!Inside(game->interstitialAdTime, 15.0f, 3600.0f) || !Inside(game->remoteConfigCoinModifier, 0.1f, 10.0f) ||
        !Inside(game->remoteConfigStrengthModifier, 0.1f, 10.0f)) {
        std::abort();
    }
    remote.Close();
    return 0;
}
