#pragma once
// Registers every game component type with the component registry, under the name scene
// files use. Call once before loading a bridge scene; calling it again is harmless.

namespace bw {

void RegisterGameComponents();

}  // namespace bw
