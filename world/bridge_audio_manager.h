#pragma once
// BridgeAudioManager: the sound of a bridge scene. Background music and the interface's
// one-shots play on two flat sources of the scene; the construction has three loops: the
// welding, on a source this manager adds to the first worker once there is one (so it is heard
// where that worker is, fading with its distance along girderWorkerSoundCurve), and the
// concrete and asphalt loops on the scene's own sources.
//
// Every frame it applies the player's switches: the music source follows the music switch, and
// everything else the sound switch; the concrete and asphalt loops also stay silent until the
// team's first worker has been bought (the tutorial's flags). The construction triggers
// (PlayGirderSound and its twins) come from the workers' hits; each restarts its loop at a fresh
// pitch in [0.9, 1.1], at most once every 0.2 s of game time.
//
//     if (BridgeAudioManager* audio = BridgeAudioManager::instance) audio->PlayUpgradePurchasedSound();
//
// Scene controls reach the operations as "BridgeAudioManager.PlayWofSound" and so on.

#include "engine/audio/audio_curve.h"
#include "engine/core/component.h"

namespace bw {

class AudioClip;
class AudioSource;

class BridgeAudioManager : public Component {
public:
    // The audio manager of the running bridge scene, or null.
    static inline BridgeAudioManager* instance = nullptr;

    // ---- set by the scene ----
    AudioSource* audioSourceMusic = nullptr;
    AudioSource* audioSourceSounds = nullptr;  // the interface's one-shots
    AudioSource* audioSourceAsphalt = nullptr;
    AudioSource* audioSourceConcrete = nullptr;
    AudioClip* dialog_open = nullptr;
    AudioClip* dialog_close = nullptr;
    AudioClip* weld = nullptr;
    AudioClip* asphalt = nullptr;
    AudioClip* concrete = nullptr;
    AudioClip* upgrade_placed = nullptr;
    AudioClip* upgrade_puchased = nullptr;
    AudioClip* wof = nullptr;
    // The welding loop's loudness over its distance from the listener / kGirderSoundMaxDistance.
    AudioCurve girderWorkerSoundCurve;

    // ---- kept ----
    AudioSource* audioSourceGirder = nullptr;  // on the first worker, once it exists
    // Game time each construction sound last started.
    float lastGirderSmallSoundTime = -kConstructionSoundInterval;
    float lastConcreteSmallSoundTime = -kConstructionSoundInterval;
    float lastAsphaltSmallSoundTime = -kConstructionSoundInterval;

    // ---- called by other components ----

    void PlayDialogOpenSound();        // settings, the level-up popup, the flying-cash offer
    void PlayDialogCloseSound();       // the close buttons of panels
    void PlayButtonBasicClickSound();  // the settings' switches: the dialog-open clip
    void PlayUpgradePurchasedSound();  // upgrades, rewards, decorations bought
    void PlayUpgradePlacedSound();     // a bought decoration appears
    void PlayWofSound();
    // The construction triggers: nothing within 0.2 s of the last start of the same sound.
    void PlayGirderSound();
    void PlayConcreteSound();
    void PlayAsphaltSound();

    // The player's switches: the game manager's musicActive and soundsActive; with no game
    // manager, the saved "SETTINGS_MUSIC" and "SETTINGS_SOUND" (on unless saved as 0).
    bool IsMusicOn() const;
    bool AreSoundsOn() const;

    // The scene bindings "BridgeAudioManager.<operation>"; called with the components'
    // registration.
    static void RegisterActions();

    static constexpr float kConstructionSoundInterval = 0.2f;
    static constexpr float kMinimumPitch = 0.9f;
    static constexpr float kMaximumPitch = 1.1f;
    static constexpr float kGirderSoundMaxDistance = 50.0f;

    // ---- lifecycle ----
    const char* TypeName() const override { return "BridgeAudioManager"; }
    void Reflect(FieldVisitor& visitor) override;
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void PlayOneShot(AudioClip* clip) const;
    void PlayConstructionSound(AudioSource* source, AudioClip* clip, float& lastStart) const;
    void AttachGirderSound(GameObject& worker);
};

}  // namespace bw
