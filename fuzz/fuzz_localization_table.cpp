// A language file of the text table is outside data: any bytes must be read without a crash,
// and a file that is accepted gives texts the game can show (one per identifier, none empty,
// maxID above each) and prepares them without a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "localization/localization_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    bw::LocalizationManager table;
    table.localizationData.resize(bw::LocalizationManager::kLanguageCount);
    std::string error;
    const bool accepted = bw::LocalizationManager::ParseLanguage(content, "ja.txt", bw::LocalizationLanguage::Japanese,
                                                                 table.localizationData[2], &error);
    if (!accepted) {
        if (error.rfind("ja.txt:", 0) != 0) std::abort();  // every refusal names the file and line
        return 0;
    }
    std::set<int> ids;
    const bw::LocalizationLanguageData& language = table.localizationData[2];
    for (const bw::LocalizationText& text : language.textList) {
        if (!ids.insert(text.textID).second || text.localizedText.empty() || text.textID >= language.maxID) std::abort();
    }
    bw::LocalizationManager::currentLanguageIndex = 2;
    for (const int id : ids) {
        if (table.GetLocalizedString(id).empty() && !language.textList.empty()) {
            // "<br>" alone prepares to a line break, never to nothing.
            std::abort();
        }
    }
    return 0;
}
