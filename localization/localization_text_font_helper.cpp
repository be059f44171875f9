/*
 * Gives the label on the same object the font of the current language each time it is enabled, and
 * remembers the label's own font and spacing to return to.
 */
#include "localization/localization_text_font_helper.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_text.h"
#include "localization/localization_fonts.h"

namespace bw {

void LocalizationTextFontHelper::Reflect(FieldVisitor& visitor) {
    visitor.Field("defaultFont", defaultFont);
    visitor.Field("defaultFontRich", defaultFontRich);
}

bool LocalizationTextFontHelper::CopyFieldsFrom(const Component& original) {
    const auto* from = dynamic_cast<const LocalizationTextFontHelper*>(&original);
    if (!from) {
        return false;
    }
    defaultFont = from->defaultFont;
    defaultFontRich = from->defaultFontRich;
    return true;
}

void LocalizationTextFontHelper::OnEnable() { Setup(); }

void LocalizationTextFontHelper::Setup() {
    UiText* label = gameObject()->GetComponent<UiText>();
    if (!label) {
        return;
    }
    // The defaults are taken once, before SetLocalizedFonts first changes the label; read later,
    // they could be the values of another language. Fonts already given by the scene or a copy are
    // kept.
    if (!setupDone) {
        setupDone = true;
        defaultLineSpacing = label->lineSpacing;
        if (defaultFont.empty()) defaultFont = label->font;
        if (defaultFontRich.empty()) defaultFontRich = label->font;
    }
    SetLocalizedFonts(*label, defaultFont, defaultFontRich, defaultLineSpacing);
}

}  // namespace bw
