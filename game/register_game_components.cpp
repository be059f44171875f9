/*
 * Fills the component registry so that type names written in scene files lead to C++ classes. The
 * one function runs straight through: the engine's types first, then the game's own by area, as
 * pairs of class and name. Along the way it registers the actions of the interface, the desktop
 * adapters and the audio manager, and adds two scene checks, for bridge segments and for traffic
 * paths. The registrations run again on each call, while the two checks sit behind function-local
 * statics and are added once per process.
 */
#include "game/register_game_components.h"

#include "construction/bridge_machines_manager.h"
#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "construction/bridge_workers_paths.h"
#include "engine/core/component_registry.h"
#include "engine/core/scene_loader.h"
#include "engine/runtime/register_engine_components.h"
#include "game/bridge_data_manager.h"
#include "game/bridge_game_manager.h"
#include "game/player_statistics.h"
#include "services/ad_manager.h"
#include "services/adapters/desktop_review_dialog.h"
#include "services/adapters/event_log.h"
#include "services/adapters/house_ad_network.h"
#include "services/adapters/sandbox_store.h"
#include "services/register_service_components.h"
#include "services/store_review_manager.h"
#include "ui/ad_reward_counter_helper.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_statistics.h"
#include "ui/click_feedback.h"
#include "ui/console_extra_hotkeys.h"
#include "ui/open_event_script.h"
#include "ui/shop_entries.h"
#include "ui/sleep_text.h"
#include "world/bridge_asfalt_spray.h"
#include "world/bridge_audio_manager.h"
#include "world/bridge_decoration_button.h"
#include "world/bridge_decoration_manager.h"
#include "world/bridge_traffic.h"
#include "localization/localization_fonts.h"
#include "localization/localization_text_font_helper.h"
#include "localization/localization_text_object.h"
#include "localization/localization_texture_object.h"
#include "localization/start_menu.h"
#include "world/bridge_tutorial_manager.h"
#include "world/bridge_vehicle.h"
#include "world/bridge_weld_sparks.h"
#include "world/bridge_wet_cement.h"
#include "world/camera_scroll_and_zoom.h"
#include "world/material_offset.h"

namespace bw {

// This has to finish before a scene that names these types is loaded. A new component needs its
// header above and a line here. The string is the one that stands under "type" in a scene file, so
// changing it here means changing the scenes that use it.
void RegisterGameComponents() {
    // Bridge scenes use the engine's components too.
    RegisterEngineComponents();
    // Game state and economy.
    ComponentRegistry::Register<BridgeGameManager>("BridgeGameManager");
    ComponentRegistry::Register<BridgeDataManager>("BridgeDataManager");
    // PlayerStatistics::TypeName returns this same string, so change the two together.
    ComponentRegistry::Register<PlayerStatistics>("PlayerStatistics");
    // Construction.
    ComponentRegistry::Register<BridgeSegmentManager>("BridgeSegmentManager");
    ComponentRegistry::Register<BridgeWorkersManager>("BridgeWorkersManager");
    ComponentRegistry::Register<BridgeWorkersPaths>("BridgeWorkersPaths");
    ComponentRegistry::Register<BridgeWorkersController>("BridgeWorkersController");
    ComponentRegistry::Register<BridgeMachinesManager>("BridgeMachinesManager");
    // A bridge whose segment names or grid break the layout rules does not start.
    static const bool layoutCheckAdded = [] {
        // The lambda runs only when the static is first initialised. Were this a plain statement
        // like the registrations around it, a second call of the function would hand the same
        // check to the loader again. The returned bool only gives the static something to hold.
        SceneLoader::AddValidator(&BridgeSegmentManager::ValidateScene);
        return true;
    }();
    (void)layoutCheckAdded;
    // Interface.
    ComponentRegistry::Register<BridgeCanvasMain>("BridgeCanvasMain");
    ComponentRegistry::Register<ClickFeedback>("ClickFeedback");
    ComponentRegistry::Register<CanvasStatistics>("CanvasStatistics");
    ComponentRegistry::Register<AdRewardCounterHelper>("AdRewardCounterHelper");
    ComponentRegistry::Register<SleepText>("SleepText");
    ComponentRegistry::Register<OpenEventScript>("OpenEventScript");
    ComponentRegistry::Register<ConsoleExtraHotkeys>("ConsoleExtraHotkeys");
    // Unlike the scene checks, this has no static guard and runs on each call of the function, so
    // RegisterActions must bear being repeated. The same goes for the other RegisterActions calls
    // below.
    BridgeCanvasMain::RegisterActions();
    // Services, and the desktop's ad network.
    ComponentRegistry::Register<AdManager>("AdManager");
    ComponentRegistry::Register<StoreReviewManager>("StoreReviewManager");
    // The desktop's adapters: the event log, the review dialog and the house ads.
    ComponentRegistry::Register<EventLog>("EventLog");
    ComponentRegistry::Register<DesktopReviewDialog>("DesktopReviewDialog");
    DesktopReviewDialog::RegisterActions();
    ComponentRegistry::Register<HouseAdNetwork>("HouseAdNetwork");
    HouseAdNetwork::RegisterActions();
    RegisterServiceComponents();
    // The shop's entries and the desktop's sandbox store.
    ComponentRegistry::Register<ShopDiamondBuyData>("ShopDiamondBuyData");
    ComponentRegistry::Register<ShopProductButton>("ShopProductButton");
    ComponentRegistry::Register<SandboxStore>("SandboxStore");
    SandboxStore::RegisterActions();
    // World.
    ComponentRegistry::Register<BridgeTutorialManager>("BridgeTutorialManager");
    ComponentRegistry::Register<StartMenu>("StartMenu");
    ComponentRegistry::Register<LocalizationTextObject>("LocalizationTextObject");
    ComponentRegistry::Register<LocalizationTextFontHelper>("LocalizationTextFontHelper");
    // The order of these lines does not matter to the fonts; the order in the scene does. Labels
    // find the families through LocalizationFonts::instance, which is set in its Awake, so a label
    // enabled before that keeps its own font until it is set up again.
    ComponentRegistry::Register<LocalizationFonts>("LocalizationFonts");
    ComponentRegistry::Register<LocalizationTextureObject>("LocalizationTextureObject");
    ComponentRegistry::Register<BridgeDecorationManager>("BridgeDecorationManager");
    ComponentRegistry::Register<BridgeDecorationButton>("BridgeDecorationButton");
    ComponentRegistry::Register<CameraScrollAndZoom>("CameraScrollAndZoom");
    ComponentRegistry::Register<BridgeTraffic>("BridgeTraffic");
    ComponentRegistry::Register<BridgeVehicle>("BridgeVehicle");
    ComponentRegistry::Register<BridgeWeldSparks>("BridgeWeldSparks");
    ComponentRegistry::Register<BridgeWetCement>("BridgeWetCement");
    ComponentRegistry::Register<BridgeAsfaltSpray>("BridgeAsfaltSpray");
    ComponentRegistry::Register<MaterialOffset>("MaterialOffset");
    ComponentRegistry::Register<BridgeAudioManager>("BridgeAudioManager");
    BridgeAudioManager::RegisterActions();
    // Traffic paths name scene markers; a path to nowhere stops the scene.
    static const bool trafficCheckAdded = [] {
        // Guarded by a static of its own, so this check too is added once, whatever the number of
        // calls.
        SceneLoader::AddValidator(&BridgeTraffic::ValidateScene);
        return true;
    }();
    (void)trafficCheckAdded;
}

}  // namespace bw
