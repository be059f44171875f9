/*
 * Ties each audio class to the name it is created by; a repeated call changes nothing, since the
 * factories match.
 */
#include "engine/audio/register_audio_components.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"

namespace bw {

void RegisterAudioComponents() {
    ComponentRegistry::Register<AudioSource>("AudioSource");
    ComponentRegistry::Register<AudioListener>("AudioListener");
}

}  // namespace bw
