// Sources and the listener through real OpenAL Soft, heard on its wave writer: what comes out
// is the clip at the source's pitch and volume, once or looping, silent while muted (one-shots
// too), on the side where the source stands and as loud as its roll-off curve says.

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/register_audio_components.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "tests/support/sound_analysis.h"
#include "tests/support/temp_directory.h"
#include "tests/support/wave_capture.h"

namespace bw::testing {
namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;

class AudioSources : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        Time::Reset();
        Log::ClearRecent();
        RegisterAudioComponents();
        WriteTone(sounds.Path() / "a440.wav", 440.0, 3.0);
        WriteTone(sounds.Path() / "b1000.wav", 1000.0, 3.0);
        WriteTone(sounds.Path() / "blip660.wav", 660.0, 0.15);
        WriteTone(sounds.Path() / "blip880.wav", 880.0, 0.15);
        WriteTone(sounds.Path() / "low100.wav", 100.0, 3.0);
    }

    void TearDown() override {
        SceneManager::Reset();
        Time::Reset();
    }

    AudioSource* MakeSource(const char* clip, bool loop) {
        GameObject* object = GameObject::Create(std::string("Source ") + clip);
        AudioSource* source = object->AddComponent<AudioSource>();
        source->playOnAwake = false;
        source->clip = AudioClips::Get(clip);
        source->loop = loop;
        return source;
    }

    // Frames at the wall clock's pace until the recording is `until` seconds long. What a frame
    // changes reaches the file within a mixing period or two of the wall clock (earlier or
    // later on a busy machine), so the measurements keep 0.15 s away from every change.
    void PlayUntil(WaveCapture& capture, double until) {
        while (capture.Now() < until) {
            Time::Advance(kFrameSeconds);
            SceneManager::Update();
            capture.Update();
            capture.WaitUntil(std::min(until, capture.Now() + kFrameSeconds));
        }
    }

    TempDirectory sounds{"bw-sounds"};
};

// The largest jump from one sample to the next in the left channel, and where it is (seconds).
struct Step {
    float size = 0.0f;
    double at = 0.0;
};

Step LargestStep(const PcmSound& heard) {
    Step largest;
    for (size_t frame = 1; frame < heard.Frames(); ++frame) {
        const float step = std::abs(heard.At(frame, 0) - heard.At(frame - 1, 0));
        if (step > largest.size) {
            largest = {step, static_cast<double>(frame) / heard.sampleRate};
        }
    }
    return largest;
}

TEST_F(AudioSources, AFlatSourcePlaysItsClipAtItsPitchAndVolumeInBothEars) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    AudioSource* source = MakeSource("b1000", true);
    source->Play();
    PlayUntil(capture, 0.5);
    source->pitch = 1.5f;
    source->volume = 0.5f;
    PlayUntil(capture, 1.0);
    source->Stop();
    PlayUntil(capture, 1.5);
    const PcmSound heard = capture.Finish();

    EXPECT_NEAR(StrongestFrequency(heard, 0.15, 0.35, 500, 2000), 1000.0, 3.0);
    EXPECT_NEAR(StrongestFrequency(heard, 0.65, 0.85, 500, 2000), 1500.0, 3.0);
    const double full = ToneLevel(heard, 1000.0, 0.15, 0.35);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(ToneLevel(heard, 1500.0, 0.65, 0.85) / full, 0.5, 0.05);
    EXPECT_NEAR(ToneLevel(heard, 1000.0, 0.15, 0.35, 0) / ToneLevel(heard, 1000.0, 0.15, 0.35, 1), 1.0, 0.05);
    EXPECT_LT(Rms(heard, 1.15, 1.5), 0.001) << "stopped";
}

TEST_F(AudioSources, AClipPlaysOnceUnlessTheSourceLoops) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    AudioSource* once = MakeSource("blip660", false);
    AudioSource* looping = MakeSource("blip880", true);
    once->Play();
    looping->Play();
    PlayUntil(capture, 0.7);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looping->IsPlaying());
    const PcmSound heard = capture.Finish();

    // The clips last 0.15 s; they start within a mixing period of the first frame.
    const double start = Bursts(heard, 0.02).front().first;
    EXPECT_GT(ToneLevel(heard, 660.0, start + 0.02, start + 0.12), 0.1);
    EXPECT_LT(ToneLevel(heard, 660.0, start + 0.25, 0.7), 0.002);
    EXPECT_GT(ToneLevel(heard, 880.0, start + 0.25, 0.7), 0.1);
}

TEST_F(AudioSources, StartingOverFadesTheOldSoundInsteadOfCuttingIt) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    AudioSource* source = MakeSource("low100", true);
    source->Play();
    PlayUntil(capture, 0.3);
    for (int restart = 0; restart < 5; ++restart) {
        source->Play();
        PlayUntil(capture, capture.Now() + 0.1);
    }
    const PcmSound heard = capture.Finish();

    // A 100 Hz tone moves by at most 1.5 % of its height from one sample to the next; a cut
    // mid-wave would jump by up to all of it.
    const double height = ToneLevel(heard, 100.0, 0.1, 0.25, 0);
    ASSERT_GT(height, 0.1);
    const Step step = LargestStep(heard);
    EXPECT_LT(step.size, 0.05 * height) << "at " << step.at << " s of " << heard.Seconds() << " s";
}

// The mixer takes up changes once a mixing period (23 ms here, more on many phones) and lags
// behind the frames on a busy machine, so restarts frame after frame can come before it has
// mixed the last one: short frames, or a mixer that fell behind. Every old sound fades all
// the same; a run of restarts at frames' pace and one as fast as the frames can go.
TEST_F(AudioSources, StartingOverFrameAfterFrameFadesEveryOldSound) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    AudioSource* source = MakeSource("low100", true);
    source->Play();
    PlayUntil(capture, 0.3);
    for (const double frameSeconds : {0.0, 0.0, double{kFrameSeconds}, 0.0, double{kFrameSeconds}}) {
        for (int restart = 0; restart < 6; ++restart) {
            source->Play();
            Time::Advance(kFrameSeconds);
            SceneManager::Update();
            capture.Update();
            capture.WaitUntil(capture.Now() + frameSeconds);
        }
        PlayUntil(capture, capture.Now() + 0.15);
    }
    EXPECT_TRUE(source->IsPlaying());
    const PcmSound heard = capture.Finish();

    const double height = ToneLevel(heard, 100.0, 0.1, 0.25, 0);
    ASSERT_GT(height, 0.1);
    const Step step = LargestStep(heard);
    EXPECT_LT(step.size, 0.05 * height) << "at " << step.at << " s of " << heard.Seconds() << " s";
}

TEST_F(AudioSources, MutingSilencesTheSourceAndItsOneShotsFromTheFrameItIsSetIn) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    AudioSource* source = MakeSource("a440", true);
    source->Play();
    source->PlayOneShot(AudioClips::Get("b1000"));
    PlayUntil(capture, 0.5);

    source->mute = true;
    const double mutedAt = capture.Now();
    PlayUntil(capture, mutedAt + kFrameSeconds);
    EXPECT_EQ(source->AppliedGain(), 0.0f);
    EXPECT_TRUE(source->IsPlaying()) << "a muted source plays on, unheard";
    PlayUntil(capture, mutedAt + 0.5);
    source->mute = false;
    const double unmutedAt = capture.Now();
    PlayUntil(capture, unmutedAt + 0.5);
    const PcmSound heard = capture.Finish();

    for (double frequency : {440.0, 1000.0}) {
        const double before = ToneLevel(heard, frequency, 0.15, 0.35);
        EXPECT_GT(before, 0.05) << frequency;
        EXPECT_LT(ToneLevel(heard, frequency, mutedAt + 0.15, unmutedAt - 0.15), 0.02 * before) << frequency;
        EXPECT_NEAR(ToneLevel(heard, frequency, unmutedAt + 0.15, unmutedAt + 0.35) / before, 1.0, 0.1)
            << frequency << " again after unmuting";
    }
}

TEST_F(AudioSources, APlacedSourceIsHeardOnItsSideAndFadesAlongItsCurve) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    GameObject* ears = GameObject::Create("Ears");
    ears->AddComponent<AudioListener>();
    const glm::vec3 right = glm::cross(ears->Forward(), ears->Up());
    AudioSource* source = MakeSource("b1000", true);
    source->spatialBlend = 1.0f;
    source->rolloffMode = AudioRolloffMode::Custom;
    source->customRolloffCurve.keys = {{0.0f, 1.0f}, {0.5f, 0.5f}, {1.0f, 0.1f}};
    source->maxDistance = 40.0f;
    source->Play();

    struct Place {
        glm::vec3 position;
        float gain;  // the curve at distance / 40
    };
    const Place places[] = {
        {right * 10.0f, 0.75f},   // right, a quarter of the way
        {-right * 10.0f, 0.75f},  // left
        {right * 20.0f, 0.5f},    // right, half the way
        {right * 200.0f, 0.1f},   // far beyond the maximum distance: the curve's end
    };
    double starts[4];
    for (int i = 0; i < 4; ++i) {
        source->gameObject()->SetPosition(places[i].position);
        starts[i] = capture.Now();
        PlayUntil(capture, starts[i] + 0.5);
        EXPECT_NEAR(source->AppliedGain(), places[i].gain, 1e-5) << i;
    }
    const PcmSound heard = capture.Finish();

    auto level = [&](int place, int channel) {
        return ToneLevel(heard, 1000.0, starts[place] + 0.15, starts[place] + 0.35, channel);
    };
    EXPECT_GT(level(0, 1), 1.5 * level(0, 0)) << "a source on the right is louder in the right ear";
    EXPECT_GT(level(1, 0), 1.5 * level(1, 1)) << "and on the left in the left";
    EXPECT_NEAR(level(2, -1) / level(0, -1), 0.5 / 0.75, 0.05);
    EXPECT_NEAR(level(3, -1) / level(0, -1), 0.1 / 0.75, 0.03);
}

TEST_F(AudioSources, DistancesCountFromTheEarsAheadOfTheListener) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    GameObject* camera = GameObject::Create("Camera");
    camera->SetPosition({0.0f, 30.0f, 0.0f});
    camera->SetEulerAngles({90.0f, 0.0f, 0.0f});  // looking straight down
    camera->AddComponent<AudioListener>()->earDistance = 30.0f;
    AudioSource* source = MakeSource("b1000", true);
    source->spatialBlend = 1.0f;
    source->rolloffMode = AudioRolloffMode::Linear;
    source->minDistance = 0.0f;
    source->maxDistance = 40.0f;

    struct Case {
        glm::vec3 position;
        float gain;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, 1.0f},    // on the ground under the camera: at the ears
        {{10.0f, 0.0f, 0.0f}, 0.75f},  // 10 along the ground
        {{0.0f, 30.0f, 0.0f}, 0.25f},  // at the camera itself, 30 above the ears
    };
    for (const Case& each : cases) {
        source->gameObject()->SetPosition(each.position);
        capture.Update();
        EXPECT_NEAR(source->AppliedGain(), each.gain, 1e-4) << each.position.x << ", " << each.position.y;
    }
    EXPECT_NEAR(glm::distance(capture.Device().Listener().ear, glm::vec3(0.0f)), 0.0f, 1e-4);
}

TEST_F(AudioSources, AClipIsDecodedOnceAndAMissingOneStaysSilentWithOneError) {
    WaveCapture capture(sounds.Path());
    ASSERT_TRUE(capture.IsOpen());
    AudioClip* tone = AudioClips::Get("a440");
    EXPECT_EQ(AudioClips::Get("a440"), tone);
    EXPECT_TRUE(tone->IsLoaded());
    EXPECT_NEAR(tone->Length(), 3.0f, 1e-3f);
    EXPECT_EQ(tone->Channels(), 1);

    AudioClip* missing = AudioClips::Get("no_such_clip");
    AudioSource* source = MakeSource("no_such_clip", false);
    source->Play();
    capture.Update();
    capture.Update();
    EXPECT_FALSE(missing->IsLoaded());
    EXPECT_FALSE(source->IsPlaying());
    const auto errors = std::count_if(Log::Recent().begin(), Log::Recent().end(), [](const LogLine& line) {
        return line.level == LogLevel::Error && line.text.find("no_such_clip") != std::string::npos;
    });
    EXPECT_EQ(errors, 1);
}

TEST_F(AudioSources, WithoutADeviceASourceOnlyRecordsWhatIsAsked) {
    ASSERT_EQ(AudioDevice::Current(), nullptr);
    AudioSource* source = MakeSource("a440", true);
    source->Play();
    source->PlayOneShot(AudioClips::Get("b1000"));
    source->mute = true;
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->clip->IsLoaded()) << "nothing is read with no device";
    EXPECT_EQ(source->PlaybackTime(), 0.0f);
}

}  // namespace
}  // namespace bw::testing
