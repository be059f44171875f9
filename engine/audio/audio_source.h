#pragma once
// AudioSource: plays clips from its object. Flat (2D: the same in both ears at its volume) or
// placed in the world (3D: panned by its direction from the listener and faded by its
// distance), looping or once, at a pitch and a volume, muted or not; PlayOneShot layers short
// clips over it with its settings.
//
//   source->clip = AudioClips::Get("weld");
//   source->loop = true;
//   source->spatialBlend = 1.0f;                    // placed in the world
//   source->rolloffMode = AudioRolloffMode::Custom;
//   source->customRolloffCurve = curve;             // over distance / maxDistance
//   source->Play();                                 // from the start, at the end of this frame
//   source->PlayOneShot(AudioClips::Get("dialog_open"));
//
// Fields may change at any time; the device applies them at the end of the frame (see
// audio_device.h), so a source muted in some frame is silent from that frame's end on, one-shots
// included. With no device open every operation only records what was asked.

#include <vector>

#include "engine/audio/audio_curve.h"
#include "engine/core/component.h"

namespace bw {

class AudioClip;
struct ListenerPose;

enum class AudioRolloffMode {
    Logarithmic,  // minDistance / distance, the distance held within [minDistance, maxDistance]
    Linear,       // 1 at minDistance down to 0 at maxDistance
    Custom,       // customRolloffCurve at distance / maxDistance (its last value beyond)
};

class AudioSource : public Component {
public:
    ~AudioSource() override;

    // ---- set by the scene ----
    AudioClip* clip = nullptr;
    float volume = 1.0f;
    float pitch = 1.0f;       // 1 plays at the recorded speed; 2 an octave up and twice as fast
    bool loop = false;
    bool mute = false;        // keeps playing, unheard
    bool playOnAwake = true;  // Play whenever it is enabled
    float spatialBlend = 0.0f;  // 0: 2D; 1: 3D; between, the roll-off counts by that share
    AudioRolloffMode rolloffMode = AudioRolloffMode::Logarithmic;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    AudioCurve customRolloffCurve;

    // ---- called by other components ----

    // Plays clip from its start. A playing source starts over, its old sound faded out over a
    // mixing period rather than cut (a cut clicks), however close together the restarts come
    // and however far the mixer lags behind the frames.
    void Play();
    void Stop();
    // Plays a clip once over whatever this source plays, with its pitch, position and mute,
    // at volume x volumeScale. Up to kOneShotVoices at a time; another replaces the oldest.
    void PlayOneShot(AudioClip* oneShot, float volumeScale = 1.0f);
    // Its clip is playing (or asked to start this frame). False with no device open.
    bool IsPlaying() const;
    // How far into its clip it is, in seconds; 0 when it is not playing.
    float PlaybackTime() const;
    // The roll-off at this distance from the listener's ear (1 for a 2D source).
    float Rolloff(float distance) const;
    // The gain the device applied at the last Update: volume x roll-off, 0 while muted.
    float AppliedGain() const { return appliedGain; }

    // Every enabled source on an active object, in no fixed order.
    static const std::vector<AudioSource*>& All();

    static constexpr int kOneShotVoices = 4;

    // ---- the device's side ----

    // Brings the voices up to date with the fields and starts what was asked to play.
    void Sync(const ListenerPose& listener);
    // The device closes: every voice goes; requests to play are forgotten.
    void ReleaseVoices();

    // ---- lifecycle ----
    const char* TypeName() const override { return "AudioSource"; }
    void Reflect(FieldVisitor& visitor) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct OneShot {
        AudioClip* clip = nullptr;
        float volumeScale = 1.0f;
    };
    struct Voice {
        unsigned id = 0;          // the OpenAL source, 0 before it is made
        unsigned buffer = 0;      // the buffer attached to it
        float volumeScale = 1.0f;
        float gain = -1.0f;       // what was last given to OpenAL (-1: nothing yet)
        float pitch = -1.0f;
        int loop = -1;
        int relative = -1;
        glm::vec3 position{0.0f};
        // The mixer's time (AudioDevice::MixedNanoseconds) just before it was asked to play,
        // and just after it was asked to fade to silence; -1 when not asked.
        long long askedAt = -1;
        long long fadedAt = -1;
    };

    float GainAt(const ListenerPose& listener) const;
    void ApplySettings(Voice& voice, float gain, bool isMain, const glm::vec3& position, bool relative);
    Voice& FreeOneShotVoice();
    void StopVoices();
    static bool FadedOut(const Voice& voice, long long mixed);
    void FadeOutMainVoice();
    void StopFadedVoices(long long mixed);
    Voice SpareVoice(long long mixed);

    Voice mainVoice;
    // The main voice's sounds before the last restarts, fading to silence; once silent in the
    // mixer's time they stop and wait to be the main voice again.
    std::vector<Voice> fadingVoices;
    std::vector<Voice> oneShotVoices;
    std::vector<OneShot> pendingOneShots;
    int nextStolenVoice = 0;
    bool pendingPlay = false;
    bool pendingStop = false;
    float appliedGain = 0.0f;
    int listSlot = -1;
};

}  // namespace bw
