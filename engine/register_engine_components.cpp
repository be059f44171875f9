/*
 * Enters the engine's component types in the ComponentRegistry under fixed names, directly for
 * TemplateCopy, Animator and ParticleEffect, and through their modules' own register functions for
 * the render, animation and interface components.
 */
#include "engine/register_engine_components.h"

#include "engine/animation_clips.h"
#include "engine/animator.h"
#include "engine/component_registry.h"
#include "engine/particle_effect.h"
#include "engine/render_components.h"
#include "engine/template_copy.h"
#include "engine/ui_components.h"

namespace bw {

void RegisterEngineComponents() {
    RegisterRenderComponents();
    ComponentRegistry::Register<TemplateCopy>("TemplateCopy");
    ComponentRegistry::Register<Animator>("Animator");
    RegisterAnimationComponents();
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
    RegisterUiComponents();
}

}  // namespace bw
