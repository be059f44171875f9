#pragma once
// Registers every game component type, and the engine's own, with the component registry
// under the names scene files use. Call once before loading a bridge scene; calling it again
// is harmless.

namespace bw {

void RegisterGameComponents();

}  // namespace bw
