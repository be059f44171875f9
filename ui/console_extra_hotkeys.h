#pragma once
// ConsoleExtraHotkeys: the game's own actions in the in-game debug console, added when it is
// first enabled and removed with it: "Next bridge", "Level up", "+100M $" and "UI on/off".

#include <array>

#include "engine/core/component.h"

namespace bw {

class ConsoleExtraHotkeys : public Component {
public:
    // The names of the actions, in the order the console lists them.
    static constexpr std::array<const char*, 4> kActionNames = {"Next bridge", "Level up", "+100M $", "UI on/off"};

    // ---- lifecycle ----
    const char* TypeName() const override { return "ConsoleExtraHotkeys"; }
    void OnEnable() override;
    void OnDestroy() override;

private:
    bool registered = false;
};

}  // namespace bw
