#pragma once
// A preference store that never touches disk: flushing only forgets which keys changed.
// For simulations, tools and tests, and the fallback when the data directory is unusable.

#include "engine/platform/preference_store.h"

namespace bw {

class MemoryPreferenceStore final : public PreferenceStore {
public:
    MemoryPreferenceStore() = default;

protected:
    bool WriteChanges(const PendingChanges&) override { return true; }
};

}  // namespace bw
