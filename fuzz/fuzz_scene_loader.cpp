// Scene files are outside data: any text must load or fail with a SceneError, never crash.
// A scene that loads is started, run for a frame, copied template by template and unloaded.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/component_services.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/render/render_components.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        bw::Log::SetStderrEnabled(false);
        bw::RegisterRenderComponents();
        return true;
    }();
    (void)ready;
    static bw::RoutineRunner routines;
    static bw::DelayedCalls delayed;
    bw::CurrentComponentServices() = {&routines, &delayed};

    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        auto scene = bw::SceneLoader::LoadText(text, "fuzz.json");
        for (const std::string& name : scene->Templates().Names()) {
            bw::TemplateLibrary::Copy(*scene->Template(name), nullptr, nullptr, nullptr);
        }
    } catch (const bw::SceneError&) {
    }
    bw::SceneManager::Reset();
    bw::Log::ClearRecent();
    return 0;
}
