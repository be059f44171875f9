/*
 * Settles the launch language, publishes it through LocalizationManager and opens the saved bridge
 * scene. The language index is set before LoadScene, so it is already in place when the bridge
 * scene is requested.
 */
#include "localization/start_menu.h"

#include <algorithm>

#include "core/bridge_save_load_manager.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/platform_services.h"

namespace bw {

void StartMenu::Reflect(FieldVisitor& visitor) {
    visitor.Field("forceLanguageInBuild", forceLanguageInBuild);
    visitor.Field("forcedLanguage", forcedLanguage);
}

LocalizationLanguage StartMenu::ChooseLanguage() const {
    if (commandLineLanguage) {
        return *commandLineLanguage;
    }
    if (forceLanguageInBuild) {
        // Clamping keeps the cast within the known languages: with nine of them, a forcedLanguage
        // of 12 becomes 8 and -3 becomes 0.
        return static_cast<LocalizationLanguage>(std::clamp(forcedLanguage, 0, LocalizationManager::kLanguageCount - 1));
    }
    return LocalizationManager::LanguageForLocale(PlatformServices::SystemLocale());
}

void StartMenu::Start() {
    const LocalizationLanguage language = ChooseLanguage();
    LocalizationManager::currentLanguageIndex = static_cast<int>(language);
    BridgeSaveLoadManager::Flush();

    const int sceneCount = static_cast<int>(SceneManager::SceneList().size());
    int bridge = BridgeSaveLoadManager::LoadInt(BridgeSaveLoadManager::CURRENT_LEVEL_INDEX, 1);
    // A store from another scene list (or a hand-edited one) still opens a bridge.
    if (bridge < 1 || bridge >= sceneCount) {
        bridge = 1;
    }
    Log::Infof("start: language {}, opening scene {}", LocalizationManager::LanguageName(language), bridge);
    SceneManager::LoadScene(bridge);
}

}  // namespace bw
