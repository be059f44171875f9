/*
 * Swaps an object's picture to match the current language when the component is enabled. Reflect
 * turns the list of language and texture pairs into JSON and back, rejecting malformed input with
 * a FieldError. Setup then asks TextureFor for the current language's entry and writes the result
 * to whichever of MeshRenderer and UiImage the object has.
 */
#include "localization/localization_texture_object.h"

#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_image.h"

namespace bw {

namespace {

// A language by its name ("Japanese") or its number (2).
LocalizationLanguage ReadLanguage(const nlohmann::json& value) {
    // An integer outside the range, such as -1 or kLanguageCount, falls through to the throw at
    // the end, as does an unknown name or another JSON type.
    if (value.is_number_integer()) {
        const int index = value.get<int>();
        if (index >= 0 && index < LocalizationManager::kLanguageCount) {
            return static_cast<LocalizationLanguage>(index);
        }
    } else if (value.is_string()) {
        for (int i = 0; i < LocalizationManager::kLanguageCount; ++i) {
            const LocalizationLanguage language = static_cast<LocalizationLanguage>(i);
            if (value.get<std::string>() == LocalizationManager::LanguageName(language)) {
                return language;
            }
        }
    }
    throw FieldError::Expected("a language (\"English\" ... \"Spanish\", or 0 to 8)", value);
}

}  // namespace

void LocalizationTextureObject::Reflect(FieldVisitor& visitor) {
    visitor.Custom(
        "localizedTextures",
        [this](nlohmann::json& out) {
            out = nlohmann::json::array();
            for (const LocalizedTexture& entry : localizedTextures) {
                // Languages are written by name, so an entry read as the number 2 is saved as
                // "Japanese".
                out.push_back({{"localizationLanguage", LocalizationManager::LanguageName(entry.localizationLanguage)},
                               {"localizedTexture", entry.localizedTexture}});
            }
        },
        [this](const nlohmann::json& in) {
            if (!in.is_array()) {
                throw FieldError::Expected("an array of {\"localizationLanguage\", \"localizedTexture\"}", in);
            }
            // Entries collect in a local vector first: if a later one throws, localizedTextures
            // keeps its former contents.
            std::vector<LocalizedTexture> read;
            for (const nlohmann::json& entry : in) {
                if (!entry.is_object() || !entry.contains("localizationLanguage") ||
                    !entry.contains("localizedTexture") || !entry["localizedTexture"].is_string()) {
                    throw FieldError::Expected("{\"localizationLanguage\", \"localizedTexture\"}", entry);
                }
                read.push_back({ReadLanguage(entry["localizationLanguage"]), entry["localizedTexture"].get<std::string>()});
            }
            localizedTextures = std::move(read);
        });
}

void LocalizationTextureObject::OnEnable() { Setup(); }

const std::string* LocalizationTextureObject::TextureFor(LocalizationLanguage language) const {
    for (const LocalizedTexture& entry : localizedTextures) {
        if (entry.localizationLanguage == language) {
            // The pointer refers into localizedTextures, so it must not be kept across a change to
            // that vector.
            return &entry.localizedTexture;
        }
    }
    return nullptr;
}

void LocalizationTextureObject::Setup() {
    const std::string* chosen = TextureFor(LocalizationManager::CurrentLanguage());
    const std::string picture = chosen ? *chosen : std::string();
    // The two components are checked independently; an object with both gets the picture on both.
    if (MeshRenderer* renderer = gameObject()->GetComponent<MeshRenderer>()) {
        renderer->texture = picture;
    }
    if (UiImage* image = gameObject()->GetComponent<UiImage>()) {
        image->SetSprite(picture);
    }
}

}  // namespace bw
