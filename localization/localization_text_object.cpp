/*
 * Fills a UiText label with the localized string for textID whenever the component is enabled,
 * then applies the language's fonts using defaults captured from the label.
 */
#include "localization/localization_text_object.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_text.h"
#include "localization/localization_fonts.h"

namespace bw {

void LocalizationTextObject::Reflect(FieldVisitor& visitor) {
    visitor.Field("textID", textID);
    int type = static_cast<int>(textType);
    visitor.Field("textType", type);
    textType = static_cast<LocalizationTextType>(type);
    visitor.Field("defaultFont", defaultFont);
    visitor.Field("defaultFontRich", defaultFontRich);
}

void LocalizationTextObject::OnEnable() { Setup(); }

void LocalizationTextObject::Setup() {
    UiText* label = gameObject()->GetComponent<UiText>();
    if (!label) {
        return;
    }
    if (!setupDone) {
        // Captured once, before SetLocalizedFonts can change the label; a later run would
        // otherwise take a localized font for the default.
        if (defaultFont.empty()) defaultFont = label->font;
        if (defaultFontRich.empty()) defaultFontRich = label->font;
    }
    setupDone = true;
    // A negative spacing means not captured yet.
    if (defaultLineSpacing < 0.0f) {
        defaultLineSpacing = label->lineSpacing;
    }
    label->SetText(LocalizationManager::GetManager().GetLocalizedString(textID));
    SetLocalizedFonts(*label, defaultFont, defaultFontRich, defaultLineSpacing);
}

}  // namespace bw
