#pragma once
// Saveable: one of the maker SDK's persisted values: a name and a cached value. Reading gives
// the stored value when the preference store holds the name (as text), the cached one
// otherwise; writing a different value stores it at once.
//
//     Saveable<int> playTime{"playTime", 0};
//     playTime.Set(playTime.Get() + 1);

#include <charconv>
#include <string>

#include "engine/platform/preference_store.h"

namespace bw {

template <class T>
class Saveable {
public:
    Saveable(std::string valueName, T initial) : name(std::move(valueName)), cached(initial) {}

    T Get() const {
        const PreferenceStore& store = PreferenceStore::Current();
        if (store.HasKey(name)) {
            const std::string text = store.GetString(name);
            T value{};
            const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (status == std::errc() && end == text.data() + text.size()) {
                cached = value;
            }
        }
        return cached;
    }

    void Set(T value) {
        if (value == Get() && PreferenceStore::Current().HasKey(name)) {
            return;
        }
        cached = value;
        PreferenceStore::Current().SetString(name, std::to_string(value));
    }

    const std::string& Name() const { return name; }

private:
    std::string name;
    mutable T cached;
};

}  // namespace bw
