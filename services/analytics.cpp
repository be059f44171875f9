#include "services/analytics.h"

namespace bw {

void Analytics::LevelStart() {}

void Analytics::OnUnpause() {}

}  // namespace bw
