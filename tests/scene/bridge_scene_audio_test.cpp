// The shipped bridge scenes' sound: with a device (OpenAL Soft's wave writer) every clip of the
// build decodes, the music loops, the machines carry their loops, the listener is on the main
// camera and the welding loop joins the first worker; headless, nothing opens or decodes.

#include <string>

#include <gtest/gtest.h>

#include "construction/bridge_machines_manager.h"
#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/render_components.h"
#include "engine/runtime/engine.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "tests/support/wave_capture.h"
#include "world/bridge_audio_manager.h"

namespace bw::testing {
namespace {

// Starts the whole engine on a shipped bridge scene, once with sound and once without, and
// inspects the audio objects that the scene sets up. Start builds and initialises the engine with
// the chosen audio mode, the test looks at clips and sources, runs a few seconds of game time and
// looks again, and TearDown shuts the engine down. Anything that has to affect start-up, such as
// the capture file or clearing the log, must come before Start.
class ShippedSceneAudio : public ::testing::TestWithParam<int> {
protected:
    void TearDown() override {
        // The pointer is empty if a test ends before Start has created the engine, so it is tested
        // first.
        if (engine) engine->Shutdown();
    }

    void Start(int sceneIndex, AudioMode audio) {
        // The component types must be known before the engine loads a scene that uses them.
        RegisterGameComponents();
        EngineOptions options = GameEngineOptions(EngineMode::Headless, sceneIndex, 7);
        options.audio = audio;
        engine = std::make_unique<Engine>(options);
        std::string error;
        ASSERT_TRUE(engine->Init(&error)) << error;
    }

    std::unique_ptr<Engine> engine;
};

TEST_P(ShippedSceneAudio, EveryClipDecodesAndEverySourceIsWhereItBelongs) {
    WaveCapture::File();  // OpenAL Soft writes to the test's file, not to a sound card
    // Cleared before the engine starts, so the search for errors at the end also covers loading
    // and decoding.
    Log::ClearRecent();
    Start(GetParam(), AudioMode::On);
    ASSERT_NE(engine->GetAudio(), nullptr);
    BridgeAudioManager* audio = BridgeAudioManager::instance;
    ASSERT_NE(audio, nullptr);

    for (AudioClip* clip : {audio->dialog_open, audio->dialog_close, audio->weld, audio->asphalt, audio->concrete,
                            audio->upgrade_placed, audio->upgrade_puchased, audio->wof}) {
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->IsLoaded()) << clip->Name();
        // OpenAL places only single-channel buffers in space; a stereo clip would play at the same
        // level wherever its source stood.
        EXPECT_EQ(clip->Channels(), 1) << clip->Name() << ": placed sounds need one channel";
    }
    ASSERT_NE(audio->audioSourceMusic, nullptr);
    ASSERT_NE(audio->audioSourceMusic->clip, nullptr);
    EXPECT_TRUE(audio->audioSourceMusic->clip->IsLoaded());
    EXPECT_TRUE(audio->audioSourceMusic->loop);
    // 0 keeps the music independent of the listener's position, while the machine loops below use
    // 1 and are fully placed.
    EXPECT_EQ(audio->audioSourceMusic->spatialBlend, 0.0f);
    ASSERT_NE(audio->audioSourceSounds, nullptr);

    const BridgeMachinesManager& machines = *BridgeMachinesManager::instance;
    // Each loop's source sits on its machine's own object, so the sound moves along as the machine
    // drives.
    EXPECT_EQ(audio->audioSourceConcrete->gameObject(), machines.ConcreteMachine());
    EXPECT_EQ(audio->audioSourceAsphalt->gameObject(), machines.AsphaltMachine());
    for (AudioSource* loop : {audio->audioSourceConcrete, audio->audioSourceAsphalt}) {
        EXPECT_TRUE(loop->loop);
        EXPECT_EQ(loop->spatialBlend, 1.0f);
    }
    ASSERT_NE(AudioListener::Main(), nullptr);
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_EQ(AudioListener::Main()->gameObject(), Camera::Main()->gameObject());

    RunLimits limits;
    limits.maxGameSeconds = 3.0;
    engine->Run(limits);
    // A fresh Park Bridge waits for the player's first worker.
    if (BridgeWorkersManager::instance->workers.empty()) {
        // The welding source exists only once there is a worker to carry it, so the bridge is
        // given one, and the extra frame lets the loop start before it is checked.
        BridgeWorkersManager::instance->AddNewDigger(WorkerColor::RED);
        engine->Frame();
    }
    EXPECT_TRUE(audio->audioSourceMusic->IsPlaying());
    ASSERT_FALSE(BridgeWorkersManager::instance->workers.empty());
    ASSERT_NE(audio->audioSourceGirder, nullptr);
    // The loop belongs to the first worker in the list, whichever way that worker came to be
    // there.
    EXPECT_EQ(audio->audioSourceGirder->gameObject(), BridgeWorkersManager::instance->workers.front()->gameObject());
    EXPECT_TRUE(audio->audioSourceGirder->IsPlaying());
    for (const LogLine& line : Log::Recent()) {
        EXPECT_NE(line.level, LogLevel::Error) << line.text;
    }
}

TEST_P(ShippedSceneAudio, AHeadlessRunOpensNoDeviceAndDecodesNothing) {
    // With a headless engine, Auto resolves to no audio at all, so both the engine's audio and the
    // current device must be null.
    Start(GetParam(), AudioMode::Auto);
    EXPECT_EQ(engine->GetAudio(), nullptr);
    EXPECT_EQ(AudioDevice::Current(), nullptr);
    RunLimits limits;
    limits.maxGameSeconds = 3.0;
    engine->Run(limits);
    BridgeAudioManager* audio = BridgeAudioManager::instance;
    ASSERT_NE(audio, nullptr);
    // The clip and source objects still exist without a device, so game code can use them; the
    // clip simply holds no decoded data and the music never plays.
    EXPECT_FALSE(audio->weld->IsLoaded());
    EXPECT_FALSE(audio->audioSourceMusic->IsPlaying());
}

// The values are scene indexes, so both tests run on each of the three bridges, six runs in all.
INSTANTIATE_TEST_SUITE_P(Bridges, ShippedSceneAudio, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace bw::testing
