#pragma once
// Registers the audio components (AudioSource, AudioListener) with the component registry.

namespace bw {

void RegisterAudioComponents();

}  // namespace bw
