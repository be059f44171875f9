/*
 * Brings the engine's component registration together in one call: render, animation, interface
 * and audio types go through their modules' own functions, while TemplateCopy, Animator and
 * ParticleEffect are registered here directly, each under its type name.
 */
#include "engine/runtime/register_engine_components.h"

#include "engine/audio/register_audio_components.h"
#include "engine/core/component_registry.h"
#include "engine/core/template_copy.h"
#include "engine/render/animation_clips.h"
#include "engine/render/animator.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_components.h"

namespace bw {

void RegisterEngineComponents() {
    RegisterRenderComponents();
    ComponentRegistry::Register<TemplateCopy>("TemplateCopy");
    ComponentRegistry::Register<Animator>("Animator");
    RegisterAnimationComponents();
    ComponentRegistry::Register<ParticleEffect>("ParticleEffect");
    RegisterUiComponents();
    RegisterAudioComponents();
}

}  // namespace bw
