#pragma once
// LocalizationTextFontHelper: for a label whose text the code sets (amounts, timers, names put
// together at run time) but whose font must still follow the language. Each time its object is
// shown it sets the label's font and line spacing as LocalizationFonts says for the current
// language; the label's own font and spacing are captured on first use.

#include <string>

#include "engine/core/component.h"

namespace bw {

class LocalizationTextFontHelper : public Component {
public:
    // ---- set by the scene (captured from the label when left empty) ----
    std::string defaultFont;
    std::string defaultFontRich;

    // ---- kept ----
    float defaultLineSpacing = -1.0f;
    bool setupDone = false;

    // Sets the label's font for the current language.
    void Setup();

    // ---- lifecycle ----
    const char* TypeName() const override { return "LocalizationTextFontHelper"; }
    void Reflect(FieldVisitor& visitor) override;
    bool CopyFieldsFrom(const Component& original) override;
    void OnEnable() override;
};

}  // namespace bw
