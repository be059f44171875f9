// Every screen of a bridge in each of the nine languages: no label overflows its box and none
// shows "LocalizedTextNotFound"; and every text identifier the scenes and the code use is in
// all nine tables.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include "engine/platform/input.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_text.h"
#include "game/bridge_game_manager.h"
#include "game/register_game_components.h"
#include "localization/localization_manager.h"
#include "tests/support/game_engine_options.h"
#include "ui/bridge_canvas_main.h"
#include "ui/canvas_widgets.h"
#include "ui/hud_format.h"

namespace bw {
namespace {

namespace fs = std::filesystem;

// Labels that overflow their box at their smallest size, or show the missing-text marker.
std::vector<std::string> BadLabels(const GameObject& root) {
    std::vector<std::string> found;
    for (UiText* label : root.GetComponentsInChildren<UiText>()) {
        const bool missing = label->Text().find(LocalizationManager::kNotFound) != std::string::npos;
        if (missing || (!label->Text().empty() && !label->CurrentLayout().fits)) {
            found.push_back(label->gameObject()->Path() + " \"" + label->Text() + "\"");
        }
    }
    return found;
}

class EveryLanguage : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        if (engine) engine->Shutdown();
        Input::Reset();
        LocalizationManager::currentLanguageIndex = 0;
    }

    std::unique_ptr<Engine> engine;
};

TEST_P(EveryLanguage, EveryScreenFitsItsLabelsAndFindsEveryText) {
    LocalizationManager::currentLanguageIndex = GetParam();
    RegisterGameComponents();
    // Harbour Bridge: no tutorial, so every tab is there.
    engine = std::make_unique<Engine>(testing::GameEngineOptions(EngineMode::Headless, 3, 7));
    std::string error;
    ASSERT_TRUE(engine->Init(&error)) << error;
    engine->Frame();
    BridgeGameManager& game = *BridgeGameManager::instance;
    BridgeCanvasMain& canvas = *BridgeCanvasMain::instance;
    game.currency = BigNumber("999.9g");
    game.diamonds = HudFormat::kLargestShownDiamonds;
    game.playerLevel = 9999;
    canvas.UpdateDiamonds();
    CanvasWidgets::SetShown(canvas.tapToSpeedText, true);
    engine->Frame();
    const GameObject& root = *canvas.gameObject();
    for (int tab = 0; tab < UpgradeTable::kTabCount; ++tab) {
        SCOPED_TRACE(tab);
        canvas.TurnCoorespondingTab(tab);
        engine->Frame();
        EXPECT_THAT(BadLabels(root), ::testing::IsEmpty());
    }
    for (GameObject* panel : {canvas.settingsPanel, canvas.decorationPanel, canvas.breakTimePanel,
                              canvas.locationPickerPanel, canvas.levelUpPanel, canvas.offlinePanel,
                              canvas.giftboxActivationPanel}) {
        SCOPED_TRACE(panel->name);
        panel->SetActive(true);
        engine->Frame();
        EXPECT_THAT(BadLabels(*panel), ::testing::IsEmpty());
        panel->SetActive(false);
    }
    // A panel shown later reads its texts in the language too.
    canvas.settingsPanel->SetActive(true);
    engine->Frame();
    const LocalizationManager& table = LocalizationManager::GetManager();
    EXPECT_EQ(canvas.settingsPanel->Find("Panel/Title")->GetComponent<UiText>()->Text(), table.GetLocalizedString(215));
    EXPECT_EQ(canvas.settingsPanel->Find("Panel/CloseButton/Label")->GetComponent<UiText>()->Text(),
              table.GetLocalizedString(210));
}

INSTANTIATE_TEST_SUITE_P(Languages, EveryLanguage, ::testing::Range(0, LocalizationManager::kLanguageCount),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(
                                 LocalizationManager::LanguageName(static_cast<LocalizationLanguage>(info.param)));
                         });

// The textID of every LocalizationTextObject in a scene file.
void CollectTextIds(const nlohmann::json& value, std::set<int>& ids) {
    if (value.is_object()) {
        if (value.value("type", "") == "LocalizationTextObject" && value.contains("textID")) {
            ids.insert(value["textID"].get<int>());
        }
        for (const auto& [key, child] : value.items()) CollectTextIds(child, ids);
    } else if (value.is_array()) {
        for (const nlohmann::json& child : value) CollectTextIds(child, ids);
    }
}

TEST(TextTable, EveryIdentifierTheScenesAndTheCodeUseIsInAllNineLanguages) {
    std::set<int> ids = {BridgeCanvasMain::kLevelTextID};
    for (const char* scene : {"park_bridge.json", "m_bridge.json", "harbour_bridge.json"}) {
        std::ifstream stream(fs::path(BW_SOURCE_DIR) / "scenes" / scene);
        CollectTextIds(nlohmann::json::parse(stream), ids);
    }
    EXPECT_GT(ids.size(), 10u);
    const LocalizationManager& table = LocalizationManager::GetManager();
    for (int language = 0; language < LocalizationManager::kLanguageCount; ++language) {
        const LocalizationLanguage which = static_cast<LocalizationLanguage>(language);
        SCOPED_TRACE(LocalizationManager::LanguageName(which));
        for (const int id : ids) {
            EXPECT_NE(table.GetLocalizationText(id, which), nullptr) << "text " << id;
        }
    }
}

}  // namespace
}  // namespace bw
