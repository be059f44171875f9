#pragma once
// The labels at or below a root whose text does not fit their box even at their smallest size,
// one "path \"text\"" line each, so that an EXPECT_EQ against an empty list names every one.

#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/ui_text.h"

namespace bw::testing {

inline std::vector<std::string> OverflowingLabels(const GameObject& root) {
    std::vector<std::string> found;
    for (UiText* label : root.GetComponentsInChildren<UiText>()) {
        if (!label->Text().empty() && !label->CurrentLayout().fits) {
            found.push_back(label->gameObject()->Path() + " \"" + label->Text() + "\"");
        }
    }
    return found;
}

}  // namespace bw::testing
