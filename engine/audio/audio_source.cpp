#include "engine/audio/audio_source.h"

#include <algorithm>

#include <AL/al.h>
#include <glm/geometric.hpp>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"

namespace bw {

namespace {

constexpr const char* kRolloffNames[] = {"logarithmic", "linear", "custom"};
// OpenAL takes no pitch of 0 or below.
constexpr float kMinimumPitch = 0.01f;

// Never destroyed: sources owned by static scene state may still leave it at exit.
std::vector<AudioSource*>& Sources() {
    static auto* sources = new std::vector<AudioSource*>();
    return *sources;
}

bool DeviceOpen() { return AudioDevice::Current() != nullptr; }

bool VoicePlaying(unsigned id) {
    if (id == 0) {
        return false;
    }
    ALint state = AL_STOPPED;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

unsigned MakeVoice() {
    ALuint id = 0;
    alGetError();
    alGenSources(1, &id);
    return alGetError() == AL_NO_ERROR ? id : 0;
}

}  // namespace

AudioSource::~AudioSource() { ReleaseVoices(); }

const std::vector<AudioSource*>& AudioSource::All() { return Sources(); }

void AudioSource::Reflect(FieldVisitor& visitor) {
    ClipField(visitor, "clip", clip);
    visitor.Field("volume", volume);
    visitor.Field("pitch", pitch);
    visitor.Field("loop", loop);
    visitor.Field("mute", mute);
    visitor.Field("playOnAwake", playOnAwake);
    visitor.Field("spatialBlend", spatialBlend);
    visitor.FieldEnum("rolloffMode", rolloffMode, kRolloffNames);
    visitor.Field("minDistance", minDistance);
    visitor.Field("maxDistance", maxDistance);
    CurveField(visitor, "customRolloffCurve", customRolloffCurve);
}

// ---- Playing ----

void AudioSource::Play() {
    pendingPlay = true;
    pendingStop = false;
}

void AudioSource::Stop() {
    pendingPlay = false;
    pendingStop = true;
    pendingOneShots.clear();
}

void AudioSource::PlayOneShot(AudioClip* oneShot, float volumeScale) {
    if (!oneShot || !DeviceOpen() || !isActiveAndEnabled()) {
        return;
    }
    if (pendingOneShots.size() >= static_cast<size_t>(kOneShotVoices)) {
        pendingOneShots.erase(pendingOneShots.begin());
    }
    pendingOneShots.push_back({oneShot, volumeScale});
}

bool AudioSource::IsPlaying() const {
    if (!DeviceOpen() || !isActiveAndEnabled()) {
        return false;
    }
    return (pendingPlay && clip) || VoicePlaying(mainVoice.id);
}

float AudioSource::PlaybackTime() const {
    if (!DeviceOpen() || !VoicePlaying(mainVoice.id)) {
        return 0.0f;
    }
    ALfloat seconds = 0.0f;
    alGetSourcef(mainVoice.id, AL_SEC_OFFSET, &seconds);
    return seconds;
}

float AudioSource::Rolloff(float distance) const {
    if (spatialBlend <= 0.0f) {
        return 1.0f;
    }
    const float nearest = std::max(minDistance, 0.0001f);
    const float farthest = std::max(maxDistance, nearest);
    switch (rolloffMode) {
        case AudioRolloffMode::Logarithmic:
            return nearest / std::clamp(distance, nearest, farthest);
        case AudioRolloffMode::Linear:
            if (farthest <= nearest) {
                return distance <= nearest ? 1.0f : 0.0f;
            }
            return 1.0f - (std::clamp(distance, nearest, farthest) - nearest) / (farthest - nearest);
        case AudioRolloffMode::Custom:
            return customRolloffCurve.Evaluate(maxDistance > 0.0f ? std::min(distance / maxDistance, 1.0f) : 1.0f);
    }
    return 1.0f;
}

float AudioSource::GainAt(const ListenerPose& listener) const {
    if (mute) {
        return 0.0f;
    }
    float gain = std::max(volume, 0.0f);
    if (spatialBlend > 0.0f) {
        const float blend = std::min(spatialBlend, 1.0f);
        const float rolloff = Rolloff(glm::distance(gameObject()->Position(), listener.ear));
        gain *= (1.0f - blend) + blend * rolloff;
    }
    return gain;
}

// ---- The device's side ----

void AudioSource::Sync(const ListenerPose& listener) {
    const bool spatial = spatialBlend > 0.0f;
    const glm::vec3 position = spatial ? gameObject()->Position() : glm::vec3(0.0f);
    const float gain = GainAt(listener);
    appliedGain = gain;

    if (pendingStop) {
        StopVoices();
        pendingStop = false;
    }

    const unsigned buffer = clip ? clip->Buffer() : 0;
    if (pendingPlay && buffer != 0 && mainVoice.buffer == buffer && VoicePlaying(mainVoice.id)) {
        // Starting over: the old sound goes on a voice of its own whose gain OpenAL Soft eases
        // to zero over its next mixing period, while a fresh voice starts. The faded voice stops
        // at the next restart (by then long silent): stopping it sooner could come before the
        // mixer has faded it, on a busy machine, and cut it after all.
        if (fadingVoice.id != 0) {
            alSourceStop(fadingVoice.id);
        }
        std::swap(mainVoice, fadingVoice);
        alSourcef(fadingVoice.id, AL_GAIN, 0.0f);
        fadingVoice.gain = 0.0f;
    }
    if (pendingPlay && mainVoice.id == 0) {
        mainVoice.id = MakeVoice();
    }
    if (mainVoice.id != 0) {
        if (mainVoice.buffer != buffer) {
            // A voice takes a new buffer only when stopped; a changed clip stops the old one.
            alSourceStop(mainVoice.id);
            alSourcei(mainVoice.id, AL_BUFFER, static_cast<ALint>(buffer));
            mainVoice.buffer = buffer;
        }
        ApplySettings(mainVoice, gain, true, position, !spatial);
        if (pendingPlay && buffer != 0) {
            alSourcePlay(mainVoice.id);  // a playing voice starts over
        }
    }
    pendingPlay = false;

    for (const OneShot& shot : pendingOneShots) {
        const unsigned shotBuffer = shot.clip->Buffer();
        if (shotBuffer == 0) {
            continue;
        }
        Voice& voice = FreeOneShotVoice();
        if (voice.id == 0) {
            continue;
        }
        alSourceStop(voice.id);
        alSourcei(voice.id, AL_BUFFER, static_cast<ALint>(shotBuffer));
        voice.buffer = shotBuffer;
        voice.volumeScale = shot.volumeScale;
        ApplySettings(voice, gain, false, position, !spatial);
        alSourcePlay(voice.id);
    }
    pendingOneShots.clear();
    for (Voice& voice : oneShotVoices) {
        if (voice.id != 0) {
            ApplySettings(voice, gain, false, position, !spatial);
        }
    }
}

void AudioSource::ApplySettings(Voice& voice, float gain, bool isMain, const glm::vec3& position, bool relative) {
    const float voiceGain = gain * voice.volumeScale;
    if (voiceGain != voice.gain) {
        alSourcef(voice.id, AL_GAIN, voiceGain);
        voice.gain = voiceGain;
    }
    const float voicePitch = std::max(pitch, kMinimumPitch);
    if (voicePitch != voice.pitch) {
        alSourcef(voice.id, AL_PITCH, voicePitch);
        voice.pitch = voicePitch;
    }
    const int looping = isMain && loop ? 1 : 0;
    if (looping != voice.loop) {
        alSourcei(voice.id, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        voice.loop = looping;
    }
    const int isRelative = relative ? 1 : 0;
    const bool first = voice.relative < 0;
    if (isRelative != voice.relative) {
        alSourcei(voice.id, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
        voice.relative = isRelative;
    }
    if (first || position != voice.position) {
        alSource3f(voice.id, AL_POSITION, position.x, position.y, position.z);
        voice.position = position;
    }
}

AudioSource::Voice& AudioSource::FreeOneShotVoice() {
    for (Voice& voice : oneShotVoices) {
        if (voice.id != 0 && !VoicePlaying(voice.id)) {
            return voice;
        }
    }
    if (oneShotVoices.size() < static_cast<size_t>(kOneShotVoices)) {
        Voice& made = oneShotVoices.emplace_back();
        made.id = MakeVoice();
        return made;
    }
    Voice& stolen = oneShotVoices[static_cast<size_t>(nextStolenVoice)];
    nextStolenVoice = (nextStolenVoice + 1) % kOneShotVoices;
    return stolen;
}

void AudioSource::StopVoices() {
    for (const Voice* voice : {&mainVoice, &fadingVoice}) {
        if (voice->id != 0) {
            alSourceStop(voice->id);
        }
    }
    for (const Voice& voice : oneShotVoices) {
        if (voice.id != 0) {
            alSourceStop(voice.id);
        }
    }
}

void AudioSource::ReleaseVoices() {
    if (DeviceOpen()) {
        for (const Voice* voice : {&mainVoice, &fadingVoice}) {
            if (voice->id != 0) {
                ALuint id = voice->id;
                alSourceStop(id);
                alDeleteSources(1, &id);
            }
        }
        for (const Voice& voice : oneShotVoices) {
            if (voice.id != 0) {
                ALuint id = voice.id;
                alSourceStop(id);
                alDeleteSources(1, &id);
            }
        }
    }
    mainVoice = Voice{};
    fadingVoice = Voice{};
    oneShotVoices.clear();
    pendingOneShots.clear();
    nextStolenVoice = 0;
    pendingStop = false;
}

// ---- Lifecycle ----

void AudioSource::OnEnable() {
    auto& sources = Sources();
    listSlot = static_cast<int>(sources.size());
    sources.push_back(this);
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    ReleaseVoices();
    pendingPlay = false;
    // Swap-remove: the last source takes this one's slot.
    auto& sources = Sources();
    if (listSlot >= 0 && listSlot < static_cast<int>(sources.size()) && sources[listSlot] == this) {
        AudioSource* last = sources.back();
        sources[listSlot] = last;
        last->listSlot = listSlot;
        sources.pop_back();
    } else {
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
    listSlot = -1;
}

void AudioSource::OnDestroy() { ReleaseVoices(); }

}  // namespace bw
