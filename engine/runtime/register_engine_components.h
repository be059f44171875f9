#pragma once
// Registers the engine's own component types (MeshRenderer, Camera, Light, TemplateCopy, the
// animation, particle, interface and audio components) with the component registry. The engine
// calls it at start; calling it again is harmless.

namespace bw {

void RegisterEngineComponents();

}  // namespace bw
