// bridgewright: the game. Windowed by default; --headless runs with no window, GL or audio;
// --screenshot renders offscreen with no display and writes a PNG.

#include <cstdio>
#include <optional>
#include <string>

#include <CLI/CLI.hpp>

#include "app/exit_status.h"
#include "app/options_check.h"
#include "app/save_transfer.h"
#include "construction/bridge_segment_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/data_directory.h"
#include "engine/platform/platform_services.h"
#include "engine/runtime/engine.h"
#include "game/auto_player.h"
#include "localization/localization_manager.h"
#include "localization/start_menu.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "services/adapters/remote_config.h"
#include "services/tracking_consent.h"

namespace {

// --export-save FILE / --import-save FILE: moving a game; the game itself does not start.
struct SaveTransfer {
    // An empty string stands for an option that was not given; Requested and Run both go by that.
    std::string exportFile;
    std::string importFile;

    // CLI11 keeps references to the two strings and fills them during the parse, so this object
    // has to stay in place until ParseOptions has returned.
    void AddOptions(CLI::App& app) {
        CLI::Option* exporting =
            app.add_option("--export-save", exportFile,
                           "Write the saved game of the data directory to FILE (a checked file for --import-save) "
                           "and exit");
        // The exclusion turns giving both options into a parse error, so Run can pick its
        // direction by looking at exportFile alone.
        app.add_option("--import-save", importFile,
                       "Replace the saved game of the data directory with FILE (made by --export-save; the "
                       "replaced game is kept as a backup) and exit")
            ->excludes(exporting);
    }

    bool Requested() const { return !exportFile.empty() || !importFile.empty(); }

    // Call it only when Requested() is true: with both names empty it would go on to ImportSave
    // with an empty path. The result is the exit status of the process.
    int Run(const std::string& dataDir) const {
        const std::filesystem::path directory = dataDir.empty() ? bw::DefaultDataDirectory() : std::filesystem::path(dataDir);
        return exportFile.empty() ? bw::ImportSave(directory, importFile) : bw::ExportSave(directory, exportFile);
    }
};

}  // namespace

// Options are parsed first, and a save transfer leaves before the engine exists. Then the static
// switches are set, and the engine is started, run to its limits and shut down. Failures before
// the run return at once; after it, the status is gathered in one variable, so a failed screenshot
// still reaches Shutdown.
int main(int argc, char** argv) {
    CLI::App app{"Bridgewright: an idle bridge construction game"};
    app.set_version_flag("--version", bw::PlatformServices::AppVersion());

    bool headless = false;
    // Negative defaults here and for seconds, seed and untilBuilt mean that the option was not
    // given. The accepted ranges start at 0, so a typed value cannot be mistaken for one.
    int64_t frames = -1;
    double seconds = -1;
    float speed = 1.0f;
    // Held in 64 bits so that -1 fits beside the full range of a 32-bit seed, 0 to 4294967295.
    int64_t seed = -1;
    std::string dataDir;
    int scene = 0;
    std::string sceneList = std::string(BW_SOURCE_DIR) + "/scenes/scene_list.json";
    std::string screenshot;
    double screenshotAt = 1.0;
    int width = 540;
    int height = 960;
    bool autoplay = false;
    bool autoplayTutorial = false;
    int autoplayBridges = 1;
    std::string autoplayOffers = "watch";
    float untilBuilt = -1.0f;
    bool realTime = false;
    bool cheats = false;
    std::string language;
    std::string consent = "ask";

    app.add_flag("--headless", headless, "No window, GL or audio; fixed frame time, as fast as the CPU allows");
    app.add_option("--frames", frames, "Stop after this many frames")
        ->transform(bw::OptionCheck::WholeNumber(bw::kFramesRange));
    app.add_option("--seconds", seconds, "Stop after this many seconds of game time")
        ->transform(bw::OptionCheck::Number(bw::kGameSecondsRange));
    app.add_option("--speed", speed, "Time scale of the game clock")->transform(bw::OptionCheck::Number(bw::kSpeedRange));
    app.add_option("--seed", seed, "Seed of the random source (default: from the clock)")
        ->transform(bw::OptionCheck::WholeNumber(bw::kSeedRange));
    app.add_option("--data-dir", dataDir, "Where the preference store and the log live");
    app.add_option("--scene", scene, "Scene index to start with (default 0, the start scene, which opens the bridge played last)")
            ->transform(bw::OptionCheck::WholeNumber(bw::kSceneRange));
    app.add_option("--scene-list", sceneList, "The scene list file")->check(CLI::ExistingFile);
    // CLI11 looks the excluded option up by its name at once, so --headless has to be added before
    // this one.
    app.add_option("--screenshot", screenshot, "Render offscreen (no display needed) and write a PNG")
        ->excludes("--headless");
    // The option is kept because screenshotAt holds 1.0 by default; only count() tells a typed
    // --at 1 from none at all.
    CLI::Option* screenshotAtOption = app.add_option("--at", screenshotAt, "Game time of the screenshot, in seconds")
                                         ->transform(bw::OptionCheck::Number(bw::kGameSecondsRange));
    app.add_option("--width", width, "Window width in pixels")->transform(bw::OptionCheck::WholeNumber(bw::kWindowSideRange));
    app.add_option("--height", height, "Window height in pixels")->transform(bw::OptionCheck::WholeNumber(bw::kWindowSideRange));
    app.add_flag("--autoplay", autoplay,
                 "A scripted player buys the cheapest affordable upgrade and taps lunch breaks away until "
                 "the bridge is done");
    app.add_flag("--autoplay-tutorial", autoplayTutorial,
                 "With --autoplay: while the tutorial runs, press only where its hand points");
    app.add_option("--autoplay-bridges", autoplayBridges,
                   "With --autoplay: build this many bridges one after the other, the balance carried over")
        ->transform(bw::OptionCheck::WholeNumber(bw::kBridgesRange));
    app.add_option("--autoplay-offers", autoplayOffers,
                   "With --autoplay: take the event offers by watching their ad (watch), with 10 diamonds "
                   "(diamonds) or not at all (never)")
        ->check(CLI::IsMember({"watch", "diamonds", "never"}));
    app.add_option("--until-built", untilBuilt,
                   "Stop once the running bridge is this many percent built (with --screenshot: the picture "
                   "is taken then; --at still caps the game time)")
        ->transform(bw::OptionCheck::Number(bw::kBuiltPercentRange));
    app.add_flag("--realtime", realTime,
                 "Headless or --screenshot: frames keep their fixed step but follow the wall clock, so the "
                 "game plays at its real pace (to record its sound)");
    app.add_flag("--cheats", cheats,
                 "For testers: the debug button (three quick presses open the debug panel), the D key's "
                 "diamonds and the console's money and level actions");
    app.add_option("--lang", language,
                   "The language of this run (en, ko, ja, de, zh, pt, fr, ru, es) instead of the system's");
    app.add_option("--consent", consent,
                   "The first start's tracking question: ask the player (ask), or answer it before the start: "
                   "analytics and personalised ads allowed (allow) or both refused (refuse); with --autoplay "
                   "the scripted player answers \"Allow all\" when asked")
        ->check(CLI::IsMember({"ask", "allow", "refuse"}));
    SaveTransfer transfer;
    transfer.AddOptions(app);
    if (const std::optional<int> exitCode = bw::ParseOptions(app, argc, argv)) {
        return *exitCode;
    }
    if (transfer.Requested()) {
        return transfer.Run(dataDir);
    }
    if (cheats) bw::BridgeGameManager::cheatsForced = true;
    // One word answers both questions: allow gives {true, true}, refuse gives {false, false}. With
    // ask the preset is left alone.
    if (consent != "ask") bw::TrackingConsent::presetAnswer = bw::TrackingConsent::Choice{consent == "allow", consent == "allow"};
    // --lang has no IsMember check, so an unknown code gets through the parse and is refused here,
    // with the same exit status 2 that ParseOptions uses.
    if (!language.empty()) {
        const std::optional<bw::LocalizationLanguage> chosen = bw::LocalizationManager::LanguageForCode(language);
        if (!chosen) {
            std::fprintf(stderr, "bridgewright: --lang %s: not one of en, ko, ja, de, zh, pt, fr, ru, es\n", language.c_str());
            return bw::kExitBadOptions;
        }
        bw::StartMenu::commandLineLanguage = chosen;
        // Also when --scene skips the start scene.
        bw::LocalizationManager::currentLanguageIndex = static_cast<int>(*chosen);
    }

    bw::EngineOptions options;
    // Headless is tested first, but it never meets a screenshot name, as the parse refuses the two
    // together. With neither, the game gets a window.
    options.mode = headless ? bw::EngineMode::Headless
                 : screenshot.empty() ? bw::EngineMode::Windowed : bw::EngineMode::Offscreen;
    options.width = width;
    options.height = height;
    options.timeScale = speed;
    // kSeedRange ends at 4294967295, so the cast keeps the value whole. Without --seed,
    // options.seed stays as EngineOptions set it.
    if (seed >= 0) options.seed = static_cast<uint32_t>(seed);
    options.dataDirectory = dataDir;
    options.sceneList = sceneList;
    options.startScene = scene;
    options.renderEveryFrame = false;
    options.realTime = realTime;
    options.quitOnSignals = true;

    bw::RegisterGameComponents();
    bw::Engine engine(options);
    std::string error;
    if (!engine.Init(&error)) {
        bw::Log::Errorf("cannot start: {}", error);
        if (engine.LastStartFailure() == bw::StartFailure::DataDirectoryInUse) {
            std::fprintf(stderr, "bridgewright: another instance is running on this data directory; quit it first "
                                 "or choose another with --data-dir\n");
            return bw::kExitDataDirectoryInUse;
        }
        if (options.mode == bw::EngineMode::Windowed) {
            std::fprintf(stderr, "bridgewright: no window could be opened (is there a display?); "
                                 "try --headless or --screenshot FILE\n");
        }
        return bw::kExitFailed;
    }
    // Remote tuning values ("interad", "concoin", "constr") come from this file until a real
    // remote-configuration service replaces the adapter.
    if (!engine.DataDirectory().empty()) {
        // The engine is asked for the directory because dataDir is still empty when --data-dir was
        // not given.
        bw::RemoteConfig::Current().Open(engine.DataDirectory() / "remote_config.json");
    }
    bw::AutoPlayer* player = nullptr;
    if (autoplay) {
        bw::GameObject* playerObject = bw::GameObject::Create("AutoPlayer");
        // The scripted player goes on from one bridge to the next and is read again after the run
        // through this raw pointer, so it has to outlive scene changes.
        bw::DontDestroyOnLoad(playerObject);
        player = playerObject->AddComponent<bw::AutoPlayer>();
        player->bridgesToBuild = autoplayBridges;
        player->followTutorialHand = autoplayTutorial;
        bw::AutoPlayer::ParseOfferChoice(autoplayOffers, player->offerChoice);
    }

    bw::RunLimits limits;
    limits.maxFrames = frames;
    limits.maxGameSeconds = seconds;
    // With a screenshot, --at replaces the limit from --seconds. When --until-built is given too,
    // that happens only if --at was typed: --until-built 50 alone is not cut off by the default of
    // 1 second, while adding --at 600 ends the run at 600 seconds even if the bridge is at 30
    // percent.
    if (!screenshot.empty() && (untilBuilt < 0.0f || screenshotAtOption->count() > 0)) {
        // At least one frame, so every component has started.
        limits.maxGameSeconds = screenshotAt;
        if (limits.maxFrames < 0 && screenshotAt <= 0) limits.maxFrames = 1;
    }
    int64_t ran = 0;
    if (untilBuilt < 0.0f) {
        ran = engine.Run(limits);
    } else {
        // One frame at a time, so the built share is checked after every frame.
        bw::RunLimits oneFrame = limits;
        // The copy keeps the time limit, but its frame limit now counts a single call, so the
        // total from --frames has to be checked in the loop against ran.
        oneFrame.maxFrames = 1;
        // The limits are tested before each frame, so a limit that already holds runs nothing:
        // --frames 0 leaves at once with ran at 0.
        while (!engine.QuitRequested()) {
            if (limits.maxFrames >= 0 && ran >= limits.maxFrames) break;
            if (limits.maxGameSeconds >= 0 && bw::Time::timeAsDouble >= limits.maxGameSeconds) break;
            // Looked up again on each pass, since it may be null and a frame can change it. While
            // there is no manager, the built share cannot end the loop.
            const bw::BridgeSegmentManager* segments = bw::BridgeSegmentManager::instance;
            if (segments && segments->currentPercentage >= untilBuilt) break;
            // A call that ran no frame brings no limit closer; leaving here keeps the loop from
            // spinning forever.
            if (engine.Run(oneFrame) == 0) break;
            ++ran;
        }
        if (const bw::BridgeSegmentManager* segments = bw::BridgeSegmentManager::instance) {
            bw::Log::Infof("stopped at {:.1f} % built", segments->currentPercentage);
        }
    }
    bw::Log::Infof("ran {} frames, {:.2f} s of game time", ran, bw::Time::timeAsDouble);
    if (player && !player->bridgeDone) {
        player->PrintProgress();
        bw::Log::Info("autoplay: stopped before the bridge was done");
    }

    int status = bw::kExitOk;
    // The picture is taken while the engine is still up. A failure is only noted, so the shutdown
    // below still runs.
    if (!screenshot.empty() && !engine.SaveScreenshot(screenshot, &error)) {
        bw::Log::Errorf("screenshot failed: {}", error);
        status = bw::kExitFailed;
    }
    engine.Shutdown();
    // Asked after Shutdown, so the answer covers the run up to its very end. A failed screenshot
    // keeps its status 1, and the exit status then does not tell about unsaved progress.
    if (status == bw::kExitOk && !engine.ProgressSaved()) {
        status = bw::kExitProgressNotSaved;
    }
    return status;
}
