// Feeds arbitrary text to the save file's reader (--import-save FILE). Nothing may crash; what
// it accepts must hold sound entries that write back to the same entries, and a reject must
// leave the entries it was given untouched.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/save_file.h"
#include "engine/platform/memory_preference_store.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SameValue(const bw::PreferenceValue& a, const bw::PreferenceValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* x = std::get_if<float>(&a)) {
        const float y = std::get<float>(b);
        return (std::isnan(*x) && std::isnan(y)) || *x == y;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<bw::SaveFile::Entry> entries = {{"untouched", bw::PreferenceValue(1)}};
    std::string error;
    if (!bw::SaveFile::Parse(text, entries, &error)) {
        Check(!error.empty());
        Check(entries.size() == 1 && entries[0].first == "untouched");
        return 0;
    }

    // Accepted: apply, write again, read again: the same entries.
    bw::MemoryPreferenceStore store;
    bw::SaveFile::Apply(entries, store);
    Check(store.KeyCount() == entries.size());
    std::vector<bw::SaveFile::Entry> again;
    Check(bw::SaveFile::Parse(bw::SaveFile::Format(entries), again, &error));
    Check(again.size() == entries.size());
    for (const auto& [key, value] : again) {
        const bw::PreferenceValue* stored = store.Find(key);
        Check(stored != nullptr && SameValue(*stored, value));
    }
    return 0;
}
