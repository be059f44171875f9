#pragma once
// LocalizationTextureObject: a picture that differs by language (a sign, a painted board with
// words). Each time its object is shown it picks the first entry of localizedTextures whose
// language is the current one and puts it on the object's renderer: the MeshRenderer's texture,
// or the UiImage's sprite for a picture of the interface. With no entry for the language no
// picture is chosen, and the renderer's picture is cleared.
//
//   {"type": "LocalizationTextureObject", "localizedTextures": [
//       {"localizationLanguage": "Japanese", "localizedTexture": "sign_ja"}, ...]}

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "localization/localization_manager.h"

namespace bw {

class LocalizationTextureObject : public Component {
public:
    struct LocalizedTexture {
        LocalizationLanguage localizationLanguage = LocalizationLanguage::English;
        std::string localizedTexture;
    };

    // ---- set by the scene ----
    std::vector<LocalizedTexture> localizedTextures;

    // The picture of a language: the first entry's for it, or null.
    const std::string* TextureFor(LocalizationLanguage language) const;
    // Puts the current language's picture on the renderer.
    void Setup();

    // ---- lifecycle ----
    const char* TypeName() const override { return "LocalizationTextureObject"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
};

}  // namespace bw
