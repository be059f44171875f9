#include "engine/audio/audio_listener.h"

#include <algorithm>
#include <vector>

#include "engine/core/field_visitor.h"

namespace bw {

namespace {

// In the order they were enabled; never destroyed (static scene state may outlive it).
std::vector<AudioListener*>& Listeners() {
    static auto* listeners = new std::vector<AudioListener*>();
    return *listeners;
}

}  // namespace

AudioListener* AudioListener::Main() {
    const auto& listeners = Listeners();
    return listeners.empty() ? nullptr : listeners.front();
}

void AudioListener::Reflect(FieldVisitor& visitor) { visitor.Field("earDistance", earDistance); }

void AudioListener::OnEnable() { Listeners().push_back(this); }

void AudioListener::OnDisable() {
    auto& listeners = Listeners();
    listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

}  // namespace bw
