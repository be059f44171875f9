#pragma once
// Analytics: the game's facade for reporting game events, one static operation per kind of
// event. No analytics service is attached; the hooks here are empty by design. The operations
// that compose event names arrive with the analytics subsystem.

namespace bw {

class Analytics {
public:
    // A bridge scene's game manager started.
    static void LevelStart();
    // The app came back from pause.
    static void OnUnpause();
};

}  // namespace bw
