#include "engine/register_engine_components.h"

#include "engine/component_registry.h"
#include "engine/render_components.h"
#include "engine/template_copy.h"

namespace bw {

void RegisterEngineComponents() {
    RegisterRenderComponents();
    ComponentRegistry::Register<TemplateCopy>("TemplateCopy");
}

}  // namespace bw
