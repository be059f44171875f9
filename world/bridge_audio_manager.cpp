/*
 * Plays the game's sounds along two paths and mutes them in one place. Interface sounds are
 * one-shots that share a single source; construction sounds start one source per kind of work, at
 * most once per interval and at a random pitch. Update sets the mute flags from the music and
 * sound switches and the tutorial's progress, so the playing code never checks the switches. The
 * girder source is attached to the first worker once one exists, and until then PlayGirderSound
 * has no effect.
 */
#include "world/bridge_audio_manager.h"

#include <string>

#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/field_visitor.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/ui_actions.h"
#include "game/bridge_game_manager.h"
#include "world/bridge_tutorial_manager.h"

namespace bw {

void BridgeAudioManager::Reflect(FieldVisitor& visitor) {
    visitor.Field("audioSourceMusic", audioSourceMusic);
    visitor.Field("audioSourceSounds", audioSourceSounds);
    visitor.Field("audioSourceAsphalt", audioSourceAsphalt);
    visitor.Field("audioSourceConcrete", audioSourceConcrete);
    ClipField(visitor, "dialog_open", dialog_open);
    ClipField(visitor, "dialog_close", dialog_close);
    ClipField(visitor, "weld", weld);
    ClipField(visitor, "asphalt", asphalt);
    ClipField(visitor, "concrete", concrete);
    ClipField(visitor, "upgrade_placed", upgrade_placed);
    ClipField(visitor, "upgrade_puchased", upgrade_puchased);
    ClipField(visitor, "wof", wof);
    CurveField(visitor, "girderWorkerSoundCurve", girderWorkerSoundCurve);
}

void BridgeAudioManager::RegisterActions() {
    using Audio = BridgeAudioManager;
    // Pairs an action name with a member function, so a further sound needs only a row below. The
    // loop adds the class prefix, giving for example "BridgeAudioManager.PlayWofSound".
    struct Binding {
        const char* name;
        void (Audio::*operation)();
    };
    static constexpr Binding kBindings[] = {
        {"PlayDialogOpenSound", &Audio::PlayDialogOpenSound},
        {"PlayDialogCloseSound", &Audio::PlayDialogCloseSound},
        {"PlayButtonBasicClickSound", &Audio::PlayButtonBasicClickSound},
        {"PlayUpgradePurchasedSound", &Audio::PlayUpgradePurchasedSound},
        {"PlayUpgradePlacedSound", &Audio::PlayUpgradePlacedSound},
        {"PlayWofSound", &Audio::PlayWofSound},
        {"PlayGirderSound", &Audio::PlayGirderSound},
        {"PlayConcreteSound", &Audio::PlayConcreteSound},
        {"PlayAsphaltSound", &Audio::PlayAsphaltSound},
    };
    for (const Binding& binding : kBindings) {
        UiActions::Register<Audio>(std::string("BridgeAudioManager.") + binding.name, UiArgumentKind::None,
                                   [operation = binding.operation](Audio& audio, const UiArgument&) {
                                       (audio.*operation)();
                                   });
    }
}

// ---- The switches ----

bool BridgeAudioManager::IsMusicOn() const {
    // The game manager's live flag wins; without a manager the saved setting decides, with on as
    // its default.
    if (const BridgeGameManager* game = BridgeGameManager::instance) {
        return game->musicActive;
    }
    return BridgeSaveLoadManager::LoadBool(BridgeSaveLoadManager::SETTINGS_MUSIC, true);
}

bool BridgeAudioManager::AreSoundsOn() const {
    if (const BridgeGameManager* game = BridgeGameManager::instance) {
        return game->soundsActive;
    }
    return BridgeSaveLoadManager::LoadBool(BridgeSaveLoadManager::SETTINGS_SOUND, true);
}

// ---- One-shots ----

void BridgeAudioManager::PlayOneShot(AudioClip* clip) const {
    if (audioSourceSounds) {
        audioSourceSounds->PlayOneShot(clip);
    }
}

void BridgeAudioManager::PlayDialogOpenSound() { PlayOneShot(dialog_open); }

void BridgeAudioManager::PlayDialogCloseSound() { PlayOneShot(dialog_close); }

// Shares the clip of the dialog-open sound.
void BridgeAudioManager::PlayButtonBasicClickSound() { PlayOneShot(dialog_open); }

void BridgeAudioManager::PlayUpgradePurchasedSound() { PlayOneShot(upgrade_puchased); }

void BridgeAudioManager::PlayUpgradePlacedSound() { PlayOneShot(upgrade_placed); }

void BridgeAudioManager::PlayWofSound() { PlayOneShot(wof); }

// ---- Construction ----

void BridgeAudioManager::PlayGirderSound() { PlayConstructionSound(audioSourceGirder, weld, lastGirderSmallSoundTime); }

void BridgeAudioManager::PlayConcreteSound() {
    PlayConstructionSound(audioSourceConcrete, concrete, lastConcreteSmallSoundTime);
}

void BridgeAudioManager::PlayAsphaltSound() {
    PlayConstructionSound(audioSourceAsphalt, asphalt, lastAsphaltSmallSoundTime);
}

// lastStart refers to the timestamp of one kind of work, so a girder sound never delays a concrete
// one. A call inside the interval is dropped, not queued, and leaves the timestamp alone;
// otherwise steady calls would keep pushing the next start back.
void BridgeAudioManager::PlayConstructionSound(AudioSource* source, AudioClip* clip, float& lastStart) const {
    // Silent runs do nothing at all.
    if (!source || !AudioDevice::Current()) {
        return;
    }
    if (Time::time - lastStart < kConstructionSoundInterval) {
        return;
    }
    lastStart = Time::time;
    source->clip = clip;
    // The pitch only serves the ear: it draws from the effects' stream, not the game's.
    const Random::EffectDraws effectDraws;
    source->pitch = Random::Range(kMinimumPitch, kMaximumPitch);
    source->Play();
}

// Puts a looping weld source on the worker itself, fully spatial (blend 1), with
// girderWorkerSoundCurve as its falloff over distance. The component sits on the worker's object;
// audioSourceGirder only points to it.
void BridgeAudioManager::AttachGirderSound(GameObject& worker) {
    AudioSource* source = worker.AddComponent<AudioSource>();
    source->spatialBlend = 1.0f;
    source->clip = weld;
    source->playOnAwake = true;
    source->loop = true;
    source->rolloffMode = AudioRolloffMode::Custom;
    source->customRolloffCurve = girderWorkerSoundCurve;
    source->maxDistance = kGirderSoundMaxDistance;
    source->Play();
    audioSourceGirder = source;
}

// ---- Lifecycle ----

void BridgeAudioManager::Awake() { instance = this; }

void BridgeAudioManager::Update() {
    const bool musicOn = IsMusicOn();
    const bool soundsOn = AreSoundsOn();

    const BridgeWorkersManager* workers = BridgeWorkersManager::instance;
    if (workers && !workers->workers.empty()) {
        // Attached once, to the first worker in the list; later frames reuse the source. This must
        // come before the mute line, which needs a source to write to.
        if (!audioSourceGirder) {
            AttachGirderSound(*workers->workers.front()->gameObject());
        }
        audioSourceGirder->mute = !soundsOn;
    }

    // Mute flags are written every frame, so a flipped switch takes effect at the next Update
    // without any notification.
    if (audioSourceMusic) {
        audioSourceMusic->mute = !musicOn;
    }
    if (audioSourceSounds) {
        audioSourceSounds->mute = !soundsOn;
    }

    // Without a tutorial in the scene the teams' loops follow the sound switch alone.
    const BridgeTutorialManager* tutorial = BridgeTutorialManager::instance;
    if (audioSourceAsphalt) {
        // With a tutorial present, asphalt stays silent until the yellow worker is bought, even
        // with sounds on; concrete waits for the blue worker in the same way.
        audioSourceAsphalt->mute = !soundsOn || (tutorial && !tutorial->isYellowWorkerBought);
    }
    if (audioSourceConcrete) {
        audioSourceConcrete->mute = !soundsOn || (tutorial && !tutorial->isBlueWorkerBought);
    }
}

void BridgeAudioManager::OnDestroy() {
    // Clears the pointer only while it is still this object's: a manager that woke later has taken
    // it over and must stay reachable.
    if (instance == this) {
        instance = nullptr;
    }
}

}  // namespace bw
