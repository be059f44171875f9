#pragma once
// The maker SDK's components and the consent dialog's actions, registered once before any
// scene loads.

namespace bw {

void RegisterServiceComponents();

}  // namespace bw
