// The bridge's sound by the settings and by the work, heard through real OpenAL Soft on its
// wave writer. Every clip is a test tone of its own frequency, so the recording tells which
// sound is playing: the music 220 Hz, the one-shots 880 Hz, the welding 1 kHz, the concrete
// 1.5 kHz and the asphalt 2 kHz (each times its source's pitch).

#include <algorithm>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "tests/scene/bridge_workers_fixture.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/temp_directory.h"
#include "tests/support/wave_capture.h"
#include "world/bridge_audio_manager.h"

namespace bw::testing {
namespace {

constexpr double kMusicHz = 220.0;
constexpr double kOneShotHz = 880.0;
constexpr double kWeldHz = 1000.0;
constexpr double kConcreteHz = 1500.0;
constexpr double kAsphaltHz = 2000.0;

// SetUp writes the tone clips and adds the audio objects to the scene template. A test that
// listens opens its WaveCapture before LoadBridge, runs frames in step with the recording, and
// measures the finished sound after Finish. A test that opens no capture runs without a sound
// device and can check only the state of the sources.
class BridgeAudio : public WorkersSceneTest {
protected:
    void SetUp() override {
        WorkersSceneTest::SetUp();
        WriteTone(sounds.Path() / "music.wav", kMusicHz, 3.0);
        // Three seconds, because the switch test starts a one-shot once and must still hear it at
        // the end of three listening spells of 0.6 seconds each, about 1.8 seconds later.
        for (const char* clip : {"dialog_open", "dialog_close", "upgrade_placed", "upgrade_purchased", "wof"}) {
            WriteTone(sounds.Path() / (std::string(clip) + ".wav"), kOneShotHz, 3.0);
        }
        WriteTone(sounds.Path() / "weld.wav", kWeldHz, 1.0);
        // Short, so that two starts a quarter of a second apart are two sounds.
        WriteTone(sounds.Path() / "concrete.wav", kConcreteHz, 0.12);
        WriteTone(sounds.Path() / "asphalt.wav", kAsphaltHz, 0.12);
        AddAudioToScene();
        // The concrete and asphalt sources stay muted until their team's first worker is bought,
        // so both are saved as bought before a bridge loads.
        Keys::SaveBool(Keys::TUTORIAL_BLUE_WORKER, true);
        Keys::SaveBool(Keys::TUTORIAL_YELLOW_WORKER, true);
    }

    // Dereferences the instance, so a bridge has to be loaded before the first call.
    BridgeAudioManager& audio() { return *BridgeAudioManager::instance; }

    // Frames at the pace of the wall clock until the recording is `until` seconds long, the
    // device brought up to date at the end of each, as the engine does.
    void Listen(WaveCapture& capture, double until) {
        // Each pass waits one frame's length of recording, cut to `until` so that the last wait
        // does not run past it. If that time has already gone by, no frame runs at all.
        while (capture.Now() < until) {
            Frame();
            capture.Update();
            capture.WaitUntil(std::min(until, capture.Now() + kFrameSeconds));
        }
    }

    // One frame and the device's update.
    void FrameHeard(WaveCapture& capture) {
        Frame();
        capture.Update();
    }

    // The AudioSources on every worker's object.
    std::vector<AudioSource*> WorkerSources() {
        // A worker without a source adds nothing to the list, so comparing the whole list with a
        // single source also proves that the other workers carry none.
        std::vector<AudioSource*> sources;
        for (BridgeWorkersController* worker : workers().workers) {
            for (AudioSource* source : worker->gameObject()->GetComponents<AudioSource>()) {
                sources.push_back(source);
            }
        }
        return sources;
    }

    // A member, so that the directory lasts as long as the test: the clips are written here and
    // every WaveCapture is opened on the same path.
    TempDirectory sounds{"bw-bridge-sounds"};

private:
    void AddAudioToScene() {
        using nlohmann::json;
        // Builds one AudioSource component. The music loops and starts by itself, the machines
        // loop but wait for a trigger, and the one-shot source is given no clip of its own.
        auto flat = [](json clip, bool loop, bool playOnAwake) {
            return json{{"type", "AudioSource"}, {"clip", clip}, {"loop", loop}, {"playOnAwake", playOnAwake}};
        };
        json& objects = sceneTemplate["objects"];
        objects.push_back(
            {{"name", "Audio"},
             {"components",
              {{{"type", "BridgeAudioManager"},
                {"audioSourceMusic", "Audio/Music"},
                {"audioSourceSounds", "Audio/Sounds"},
                {"audioSourceAsphalt", "Machines/AsphaltMachine"},
                {"audioSourceConcrete", "Machines/ConcreteMachine"},
                {"dialog_open", "dialog_open"},
                {"dialog_close", "dialog_close"},
                {"weld", "weld"},
                {"asphalt", "asphalt"},
                {"concrete", "concrete"},
                {"upgrade_placed", "upgrade_placed"},
                {"upgrade_puchased", "upgrade_purchased"},
                {"wof", "wof"},
                {"girderWorkerSoundCurve", {{0, 1}, {1, 0}}}}}},
             {"children",
              json::array({{{"name", "Music"}, {"components", {flat("music", true, true)}}},
                           {{"name", "Sounds"}, {"components", {flat(nullptr, false, false)}}}})}});
        // The listener is a named object, so that the welding test can look it up and place a
        // worker by its axes.
        objects.push_back({{"name", "Ears"}, {"components", {{{"type", "AudioListener"}}}}});
        // The two machines already stand in the template; their components are replaced by a
        // single looping source, which the manager's paths above refer to.
        for (json& object : objects) {
            if (object["name"] != "Machines") continue;
            for (json& machine : object["children"]) {
                if (machine["name"] == "ConcreteMachine") machine["components"] = {flat("concrete", true, false)};
                if (machine["name"] == "AsphaltMachine") machine["components"] = {flat("asphalt", true, false)};
            }
        }
    }
};

TEST_F(BridgeAudio, TheSoundSwitchSilencesOneShotsTeamLoopsAndWeldingInOneFrameAndMusicFollowsOnlyItsOwn) {
    SetWorkerLevels(1, 0, 0);
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    LoadBridge(1);
    // The welding source does not exist until the first worker comes, after about a second of game
    // time, and the lines below read it.
    ASSERT_TRUE(RunUntil([&] { return audio().audioSourceGirder != nullptr; }, 2.0f));
    // The worker's own hits would restart the welding at other pitches: it stands still.
    workers().workers.front()->SetEnabled(false);
    audio().PlayConcreteSound();
    audio().PlayAsphaltSound();
    audio().PlayUpgradePurchasedSound();
    // The pitches are read after the sounds have started, because a start may choose a new one.
    // The recording holds the clip's frequency times the pitch: at a pitch of 1.1, the concrete's
    // 1500 Hz would be heard at 1650 Hz.
    const double weldHz = kWeldHz * audio().audioSourceGirder->pitch;
    const double concreteHz = kConcreteHz * audio().audioSourceConcrete->pitch;
    const double asphaltHz = kAsphaltHz * audio().audioSourceAsphalt->pitch;
    Listen(capture, capture.Now() + 0.6);

    AudioSource* const muted[] = {audio().audioSourceGirder, audio().audioSourceConcrete, audio().audioSourceAsphalt,
                                  audio().audioSourceSounds};
    game().soundsActive = false;
    // The frame lets the manager see the switch and the update passes the result to the device, so
    // AppliedGain shows what is really in force after a single frame.
    FrameHeard(capture);
    for (AudioSource* source : muted) {
        EXPECT_EQ(source->AppliedGain(), 0.0f) << source->gameObject()->Path() << " is silent after that one frame";
    }
    EXPECT_GT(audio().audioSourceMusic->AppliedGain(), 0.0f) << "the music plays on";
    const double soundsOff = capture.Now();
    Listen(capture, soundsOff + 0.6);

    // Both switches change in the same frame, so the moment the music stops in the recording also
    // marks when the other sounds should return.
    game().soundsActive = true;
    game().musicActive = false;
    FrameHeard(capture);
    EXPECT_EQ(audio().audioSourceMusic->AppliedGain(), 0.0f);
    for (AudioSource* source : muted) {
        EXPECT_GT(source->AppliedGain(), 0.0f) << source->gameObject()->Path() << " sounds again";
    }
    const double musicOff = capture.Now();
    Listen(capture, musicOff + 0.6);
    const PcmSound heard = capture.Finish();

    // Where each switch took effect is read from the recording itself (the mixer runs on its
    // own clock): the moment the music stops, and for every other sound the moment it stops
    // and the moment it comes back.
    struct Sound {
        const char* name;
        double frequency;
    };
    const Sound switched[] = {
        {"one-shot", kOneShotHz}, {"welding", weldHz}, {"concrete", concreteHz}, {"asphalt", asphaltHz}};
    // The search starts 0.4 seconds early to allow for the mixer's own clock. With soundsOff at
    // 2.0 it starts at 1.6 and the reference level is taken from 1.45 to 1.6, within the 0.6
    // seconds in which everything was playing.
    const double search = soundsOff - 0.4;
    const double musicLevel = ToneLevel(heard, kMusicHz, search - 0.15, search);
    ASSERT_GT(musicLevel, 0.03);
    const double musicStops = ToneFallsBelow(heard, kMusicHz, search, 0.1 * musicLevel);
    ASSERT_GT(musicStops, 0.0);
    std::vector<double> stops;
    for (const Sound& sound : switched) {
        SCOPED_TRACE(sound.name);
        // Each sound is measured against its own level, since they are not equally loud: it counts
        // as stopped below a tenth of that level and as back above half of it.
        const double level = ToneLevel(heard, sound.frequency, search - 0.15, search);
        ASSERT_GT(level, 0.03) << "plays with both switches on";
        const double stop = ToneFallsBelow(heard, sound.frequency, search, 0.1 * level);
        ASSERT_GT(stop, 0.0);
        stops.push_back(stop);
        // The two switches are about 0.6 seconds apart, so asking for more than 0.3 leaves room
        // for the clocks to differ.
        EXPECT_GT(musicStops - stop, 0.3) << "the sound switch went off well before the music switch";
        // The window keeps 0.05 seconds away from both switches, so that neither the fading end
        // nor the returning start is measured as silence.
        EXPECT_LT(ToneLevel(heard, sound.frequency, stop + 0.05, musicStops - 0.05), 0.03 * level) << "silent";
        EXPECT_NEAR(ToneRisesAbove(heard, sound.frequency, stop + 0.05, 0.5 * level), musicStops, 0.03)
            << "back in the frame the music went";
        EXPECT_GT(ToneLevel(heard, sound.frequency, musicStops + 0.05, musicStops + 0.35), 0.7 * level);
    }
    EXPECT_LT(*std::max_element(stops.begin(), stops.end()) - *std::min_element(stops.begin(), stops.end()), 0.03)
        << "everything the sound switch governs stops in the same frame";
    EXPECT_GT(ToneLevel(heard, kMusicHz, stops.front() + 0.05, musicStops - 0.05), 0.9 * musicLevel)
        << "the music plays on without the sound";
    EXPECT_LT(ToneLevel(heard, kMusicHz, musicStops + 0.05, musicStops + 0.35), 0.03 * musicLevel);
}

TEST_F(BridgeAudio, ConstructionTriggersCloserThanTheIntervalPlayOnceAndFartherApartTwiceEachAtItsPitch) {
    struct Case {
        float gameSecondsApart;
        size_t sounds;
    };
    // The manager's interval lies between the two gaps: a second trigger after 0.1 seconds is
    // dropped and one after 0.25 seconds sounds.
    const Case cases[] = {{0.1f, 1}, {0.25f, 2}};
    SetWorkerLevels(0, 0, 0);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.gameSecondsApart);
        WaveCapture capture(sounds.Path());
        ASSERT_TRUE(capture.IsOpen());
        LoadBridge(1);
        // The music would fill the gaps between bursts; with it off, and with no workers to weld,
        // the concrete is left to be counted.
        game().musicActive = false;
        AudioSource* concrete = audio().audioSourceConcrete;
        // The source normally loops. Without the loop each accepted trigger gives one burst of one
        // clip's length.
        concrete->loop = false;
        Listen(capture, 0.2);

        std::vector<float> pitches;
        audio().PlayConcreteSound();
        pitches.push_back(concrete->pitch);
        const float firstAt = Time::time;
        // The gap is measured in game time, as the manager is tested by it, while the frames keep
        // pace with the recording so that the gap is heard too. The small allowance lets a sum of
        // frame times such as 0.24995 count as 0.25 instead of costing another frame.
        while (Time::time - firstAt < each.gameSecondsApart - 1e-4f) {
            FrameHeard(capture);
            capture.WaitUntil(capture.Now() + kFrameSeconds);
        }
        audio().PlayConcreteSound();
        // A dropped trigger leaves the pitch as it was, so the number of pitches gathered here
        // should equal the number of sounds heard.
        if (concrete->pitch != pitches.back()) pitches.push_back(concrete->pitch);
        Listen(capture, capture.Now() + 0.5);
        const PcmSound heard = capture.Finish();

        const auto bursts = Bursts(heard, 0.05);
        ASSERT_EQ(bursts.size(), each.sounds);
        ASSERT_EQ(pitches.size(), each.sounds);
        for (size_t i = 0; i < bursts.size(); ++i) {
            const auto [from, to] = bursts[i];
            EXPECT_GE(pitches[i], BridgeAudioManager::kMinimumPitch);
            EXPECT_LE(pitches[i], BridgeAudioManager::kMaximumPitch);
            // A higher pitch plays the clip faster: at 1.2 the 0.12 seconds would last 0.1.
            EXPECT_NEAR(to - from, 0.12 / pitches[i], 0.015) << "sound " << i << " plays its clip once through";
            // The first and last 0.02 seconds are left out so that the edges of the burst do not
            // blur the frequency.
            EXPECT_NEAR(StrongestFrequency(heard, from + 0.02, to - 0.02, 1200, 1800), kConcreteHz * pitches[i], 3.0)
                << "sound " << i;
        }
        if (pitches.size() == 2) {
            // Six hertz is twice the tolerance allowed above, so one measured frequency cannot
            // pass for both pitches.
            EXPECT_GT(std::abs(pitches[0] - pitches[1]) * kConcreteHz, 6.0) << "two pitches the recording tells apart";
        }
        // The scene is taken down while this pass's capture still exists; the next pass opens a
        // new capture and loads the bridge again.
        SceneManager::Reset();
    }
}

TEST_F(BridgeAudio, NoWeldingBeforeTheFirstWorkerThenOneLoopOnItThatFollowsIt) {
    SetWorkerLevels(2, 0, 0);
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    LoadBridge(1);
    // Listen keeps game time near recorded time, so 0.7 seconds ends before the first worker is
    // due.
    Listen(capture, 0.7);
    ASSERT_TRUE(workers().workers.empty()) << "the first worker comes after a second of game time";
    EXPECT_EQ(audio().audioSourceGirder, nullptr);
    const double noWorkerUntil = capture.Now();

    // Both workers, without waiting for the wall clock.
    ASSERT_TRUE(RunUntil([&] { return workers().workers.size() == 2; }, 3.0f));
    // One more frame after the second worker has come, so that a source wrongly made for it would
    // be in the list below.
    Frame();
    AudioSource* welding = audio().audioSourceGirder;
    ASSERT_NE(welding, nullptr);
    EXPECT_EQ(welding->gameObject(), workers().workers.front()->gameObject());
    EXPECT_EQ(WorkerSources(), std::vector<AudioSource*>{welding}) << "one welding loop, on the first worker";
    EXPECT_TRUE(welding->loop);
    EXPECT_EQ(welding->spatialBlend, 1.0f);
    EXPECT_EQ(welding->maxDistance, BridgeAudioManager::kGirderSoundMaxDistance);

    // The worker stands where the test puts it: right of the ears, left of them, far away.
    for (BridgeWorkersController* worker : workers().workers) worker->SetEnabled(false);
    const double weldHz = kWeldHz * welding->pitch;
    game().musicActive = false;
    const GameObject& ears = *Find("Ears");
    // Forward cross up gives the right-hand side: (0, 0, -1) and (0, 1, 0) give (1, 0, 0). The
    // places are world positions with no ear position added, so they hold only while the ears stay
    // at the origin.
    const glm::vec3 right = glm::cross(ears.Forward(), ears.Up());
    const glm::vec3 places[] = {right * 10.0f, -right * 10.0f, right * 100.0f};
    double starts[3];
    for (int i = 0; i < 3; ++i) {
        workers().workers.front()->gameObject()->SetPosition(places[i]);
        starts[i] = capture.Now();
        Listen(capture, starts[i] + 0.5);
    }
    EXPECT_EQ(audio().audioSourceGirder, welding) << "made once";
    const PcmSound heard = capture.Finish();

    // Measures the middle of a place's half second, from 0.15 to 0.35, so that a lagging mixer
    // does not let the neighbouring place in. Channel 0 is the left and 1 the right; -1 picks
    // neither side.
    auto level = [&](int place, int channel) {
        return ToneLevel(heard, weldHz, starts[place] + 0.15, starts[place] + 0.35, channel);
    };
    // Well before the first worker came (the mixer runs on its own clock).
    EXPECT_LT(ToneLevel(heard, weldHz, 0.0, noWorkerUntil - 0.15), 0.002) << "no welding before the first worker";
    EXPECT_GT(level(0, -1), 0.05);
    EXPECT_GT(level(0, 1), 1.5 * level(0, 0)) << "the worker on the right is heard on the right";
    EXPECT_GT(level(1, 0), 1.5 * level(1, 1)) << "and on the left when it goes there";
    EXPECT_LT(level(2, -1), 0.02 * level(0, -1)) << "and not at all past the maximum distance";
}

TEST_F(BridgeAudio, TheTeamLoopsStaySilentUntilTheTeamsFirstWorkerIsBought) {
    // Overwrites what SetUp saved, and does so before the bridge loads, so the test begins with
    // neither team's worker bought.
    Keys::SaveBool(Keys::TUTORIAL_BLUE_WORKER, false);
    Keys::SaveBool(Keys::TUTORIAL_YELLOW_WORKER, false);
    LoadBridge(1);
    struct Step {
        const char* what;
        bool blueBought;
        bool yellowBought;
        bool soundsOn;
        bool concreteMuted;
        bool asphaltMuted;
    };
    // A loop is muted when its team's worker is not bought or the sound is off: BLUE governs the
    // concrete and YELLOW the asphalt. The steps set these states directly and give the manager
    // one frame to react.
    const Step steps[] = {
        {"nothing bought", false, false, true, true, true},
        {"the first BLUE worker", true, false, true, false, true},
        {"the first YELLOW worker", true, true, true, false, false},
        {"the sound switched off", true, true, false, true, true},
    };
    for (const Step& step : steps) {
        tutorial().isBlueWorkerBought = step.blueBought;
        tutorial().isYellowWorkerBought = step.yellowBought;
        game().soundsActive = step.soundsOn;
        Frame();
        EXPECT_EQ(audio().audioSourceConcrete->mute, step.concreteMuted) << step.what;
        EXPECT_EQ(audio().audioSourceAsphalt->mute, step.asphaltMuted) << step.what;
    }
}

TEST_F(BridgeAudio, WithoutASoundDeviceTheTriggersPlayNothingAndLeaveTheRandomSourceAlone) {
    LoadBridge(1);
    Frame();
    Random::Seed(11);
    // The first number after seeding with 11. The same seed is set again below, so if a trigger
    // drew even one number for a pitch, the final draw would be the second of the sequence and
    // differ.
    const float untouched = Random::Value();
    Random::Seed(11);
    for (int i = 0; i < 3; ++i) {
        audio().PlayGirderSound();
        audio().PlayConcreteSound();
        audio().PlayAsphaltSound();
        // 0.3 seconds is longer than the gap at which a second concrete sound is accepted, so the
        // later triggers are not refused merely for coming too soon.
        Time::Advance(0.3f);  // the clock alone: the frames' other components draw too
    }
    EXPECT_EQ(Random::Value(), untouched) << "a silent run replays like one without audio";
    EXPECT_EQ(audio().audioSourceConcrete->pitch, 1.0f);
    EXPECT_FALSE(audio().audioSourceConcrete->IsPlaying());
}

}  // namespace
}  // namespace bw::testing
