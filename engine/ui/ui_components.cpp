/*
 * Connects the interface to the rest of the engine in one function. It registers each component
 * class under its type name, the string a scene's "type" entry uses, then sets up the built-in
 * click actions, the renderer and the check that resolves click targets in loaded scenes.
 */
#include "engine/ui/ui_components.h"

#include "engine/core/component_registry.h"
#include "engine/core/scene_loader.h"
#include "engine/ui/ui_actions.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_layout_group.h"
#include "engine/ui/ui_progress_bar.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_scroll_list.h"
#include "engine/ui/ui_text.h"

namespace bw {

void RegisterUiComponents() {
    ComponentRegistry::Register<UiCanvas>("UiCanvas");
    ComponentRegistry::Register<UiRect>("UiRect");
    ComponentRegistry::Register<UiImage>("UiImage");
    ComponentRegistry::Register<UiRawImage>("UiRawImage");
    ComponentRegistry::Register<UiText>("UiText");
    ComponentRegistry::Register<UiButton>("UiButton");
    ComponentRegistry::Register<UiProgressBar>("UiProgressBar");
    ComponentRegistry::Register<UiCanvasGroup>("UiCanvasGroup");
    ComponentRegistry::Register<UiScrollList>("UiScrollList");
    ComponentRegistry::Register<UiLayoutGroup>("UiLayoutGroup");
    ComponentRegistry::Register<UiEventSystem>("UiEventSystem");
    UiActions::RegisterBuiltIns();
    UiRenderer::Install();

    static bool validatorAdded = false;
    // The flag keeps the validator from being added again on a second call; the registrations
    // above run on each call.
    if (!validatorAdded) {
        validatorAdded = true;
        SceneLoader::AddValidator(&UiButton::ResolveSceneBindings);
    }
}

}  // namespace bw
