#include "localization/localization_text_object.h"

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_text.h"

namespace bw {

void LocalizationTextObject::Reflect(FieldVisitor& visitor) {
    visitor.Field("textID", textID);
    int type = static_cast<int>(textType);
    visitor.Field("textType", type);
    textType = static_cast<LocalizationTextType>(type);
}

void LocalizationTextObject::OnEnable() { Setup(); }

void LocalizationTextObject::Setup() {
    setupDone = true;
    UiText* label = gameObject()->GetComponent<UiText>();
    if (!label) {
        return;
    }
    if (defaultLineSpacing < 0.0f) {
        defaultLineSpacing = label->lineSpacing;
    }
    label->SetText(LocalizationManager::GetManager().GetLocalizedString(textID));
    // The CJK scripts set their lines at single spacing.
    const LocalizationLanguage language = LocalizationManager::CurrentLanguage();
    const bool single = language == LocalizationLanguage::Japanese || language == LocalizationLanguage::ChineseSimplified;
    label->lineSpacing = single ? 1.0f : defaultLineSpacing;
}

}  // namespace bw
