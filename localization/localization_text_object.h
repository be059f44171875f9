#pragma once
// LocalizationTextObject: puts the current language's text textID on the label of its object
// each time the object is shown, so a label shown again after the language changed follows it,
// and sets the language's font (LocalizationFonts). The label's own fonts and line spacing are
// captured on first use unless the scene gives them.

#include <string>

#include "engine/core/component.h"
#include "localization/localization_manager.h"

namespace bw {

class LocalizationTextObject : public Component {
public:
    // ---- set by the scene ----
    int textID = -1;  // -1: not set, shows "LocalizedTextNotFound"
    LocalizationTextType textType = LocalizationTextType::Ingame;
    std::string defaultFont;      // the label's own families; "" until captured
    std::string defaultFontRich;

    // ---- kept ----
    float defaultLineSpacing = -1.0f;
    bool setupDone = false;

    // Sets the label's text (and line spacing) for the current language.
    void Setup();

    // ---- lifecycle ----
    const char* TypeName() const override { return "LocalizationTextObject"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
};

}  // namespace bw
