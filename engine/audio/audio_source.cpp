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
// OpenAL Soft eases a voice's gain to a new value over the one mix that takes the change up, at
// most 2048 samples at a time; two such mixes after the change was asked, the voice is silent.
constexpr long long kFadeSamples = 2 * 2048;
// Fading voices a source keeps at most: more only if it starts over again and again within a
// fade, the mixer running in between.
constexpr size_t kFadingVoices = 8;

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

    const AudioDevice& device = *AudioDevice::Current();
    if (std::any_of(fadingVoices.begin(), fadingVoices.end(), [](const Voice& voice) { return voice.fadedAt >= 0; })) {
        StopFadedVoices(device.MixedNanoseconds());
    }
    const unsigned buffer = clip ? clip->Buffer() : 0;
    if (pendingPlay && buffer != 0 && VoicePlaying(mainVoice.id)) {
        // Starting over: the old sound fades on a voice of its own while a fresh voice starts.
        // (Rewinding the playing voice instead would cut it wherever it is.)
        FadeOutMainVoice();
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
            mainVoice.askedAt = device.MixedNanoseconds();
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

// A fading voice is silent for good once the mixer has mixed its fade, or when the mixer had
// mixed none of it by the time the fade was asked (it starts silent then). Stopping it sooner
// would cut it after all: the mixer lags behind the frames, more so on a busy machine. With
// no mixer's time to go by, the frames since its fade are taken as enough.
bool AudioSource::FadedOut(const Voice& voice, long long mixed) {
    if (mixed < 0) {
        return true;
    }
    const long long fadeNanoseconds = kFadeSamples * 1'000'000'000LL / std::max(AudioDevice::Current()->SampleRate(), 1);
    return voice.fadedAt >= 0 && (voice.fadedAt == voice.askedAt || mixed - voice.fadedAt >= fadeNanoseconds);
}

void AudioSource::FadeOutMainVoice() {
    const AudioDevice& device = *AudioDevice::Current();
    alSourcef(mainVoice.id, AL_GAIN, 0.0f);
    mainVoice.gain = 0.0f;
    // Read after the change was asked: the mix that starts here at the latest takes it up.
    mainVoice.fadedAt = device.MixedNanoseconds();
    Voice next = SpareVoice(mainVoice.fadedAt);
    fadingVoices.push_back(mainVoice);
    mainVoice = next;
}

void AudioSource::StopFadedVoices(long long mixed) {
    if (mixed < 0) {
        return;  // they stop when their voice is taken up again
    }
    for (Voice& voice : fadingVoices) {
        if (voice.fadedAt >= 0 && FadedOut(voice, mixed)) {
            alSourceStop(voice.id);
            voice.askedAt = voice.fadedAt = -1;
        }
    }
}

// A voice for the main voice's next sound: a fading one that is silent by now, else a new
// one (id 0, made by the caller) while there are few, else the oldest fading one.
AudioSource::Voice AudioSource::SpareVoice(long long mixed) {
    auto spare = std::find_if(fadingVoices.begin(), fadingVoices.end(), [&](const Voice& voice) {
        return voice.fadedAt < 0 || FadedOut(voice, mixed) || !VoicePlaying(voice.id);
    });
    if (spare == fadingVoices.end() && fadingVoices.size() < kFadingVoices) {
        return Voice{};
    }
    if (spare == fadingVoices.end()) {
        spare = fadingVoices.begin();  // more restarts within one fade than voices: the oldest goes
    }
    alSourceStop(spare->id);
    Voice voice = *spare;
    voice.askedAt = voice.fadedAt = -1;
    fadingVoices.erase(spare);
    return voice;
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
    if (mainVoice.id != 0) {
        alSourceStop(mainVoice.id);
    }
    for (const Voice& voice : fadingVoices) {
        alSourceStop(voice.id);
    }
    for (const Voice& voice : oneShotVoices) {
        if (voice.id != 0) {
            alSourceStop(voice.id);
        }
    }
}

void AudioSource::ReleaseVoices() {
    if (DeviceOpen()) {
        if (mainVoice.id != 0) {
            ALuint id = mainVoice.id;
            alSourceStop(id);
            alDeleteSources(1, &id);
        }
        for (const std::vector<Voice>* voices : {&fadingVoices, &oneShotVoices}) {
            for (const Voice& voice : *voices) {
                if (voice.id == 0) {
                    continue;
                }
                ALuint id = voice.id;
                alSourceStop(id);
                alDeleteSources(1, &id);
            }
        }
    }
    mainVoice = Voice{};
    fadingVoices.clear();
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
