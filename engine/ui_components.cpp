/*
 * Makes the interface usable by scenes: it registers the component types under their names, then
 * the built-in actions, the renderer and a scene check for button bindings.
 */
#include "engine/ui_components.h"

#include "engine/component_registry.h"
#include "engine/scene_loader.h"
#include "engine/ui_actions.h"
#include "engine/ui_button.h"
#include "engine/ui_canvas.h"
#include "engine/ui_canvas_group.h"
#include "engine/ui_event_system.h"
#include "engine/ui_image.h"
#include "engine/ui_layout_group.h"
#include "engine/ui_progress_bar.h"
#include "engine/ui_raw_image.h"
#include "engine/ui_rect.h"
#include "engine/ui_renderer.h"
#include "engine/ui_scroll_list.h"
#include "engine/ui_text.h"

namespace bw {

void RegisterUiComponents() {
    // The string is the name a type is registered under; for UiText it equals what its TypeName
    // returns, so change the two together.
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
    // Guards against a repeated call adding the same validator twice; the registrations above run
    // on every call. Only the function's address is handed over, so no bindings are resolved here.
    if (!validatorAdded) {
        validatorAdded = true;
        SceneLoader::AddValidator(&UiButton::ResolveSceneBindings);
    }
}

}  // namespace bw
