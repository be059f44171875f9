#pragma once
// StartMenu: scene 0. On its first frame it chooses the language (the forced one when
// forceLanguageInBuild is set, else the device's locale), flushes the store and opens the
// bridge saved under "CURRENT_LEVEL_INDEX" (1, the first bridge, when never saved).
//
// The command line's --lang CODE forces a language for the run through commandLineLanguage.

#include <optional>

#include "engine/core/component.h"
#include "localization/localization_manager.h"

namespace bw {

class StartMenu : public Component {
public:
    // ---- set by the scene ----
    bool forceLanguageInBuild = false;
    int forcedLanguage = 0;  // a LocalizationLanguage value

    // Set by the app from --lang: wins over the scene and the locale.
    static inline std::optional<LocalizationLanguage> commandLineLanguage;

    // The language of this launch: the command line's, the forced one, or the locale's.
    LocalizationLanguage ChooseLanguage() const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "StartMenu"; }
    void Reflect(FieldVisitor& visitor) override;
    void Start() override;
};

}  // namespace bw
