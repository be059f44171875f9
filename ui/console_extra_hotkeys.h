#pragma once
// ConsoleExtraHotkeys: the game's own actions in the in-game debug console, added on its first
// frame and removed with it: "Next bridge", "Level up", "+100M $" and "UI on/off". They are
// cheats: only a game with cheats enabled (testers, --cheats) gets them.

#include <array>

#include "engine/core/component.h"

namespace bw {

class ConsoleExtraHotkeys : public Component {
public:
    // The names of the actions, in the order the console lists them.
    static constexpr std::array<const char*, 4> kActionNames = {"Next bridge", "Level up", "+100M $", "UI on/off"};

    // ---- lifecycle ----
    const char* TypeName() const override { return "ConsoleExtraHotkeys"; }
    void Start() override;
    void OnDestroy() override;

private:
    bool registered = false;
};

}  // namespace bw
