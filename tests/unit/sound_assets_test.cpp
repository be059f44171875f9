// The sounds the build makes (build/<preset>/sounds) are what their names say: the right
// length, one channel for every clip the scene places, and a spectrum and envelope of their
// kind: welding bright and crackling, asphalt a low rumble, concrete a swelling slosh, the
// whoosh a band that sweeps up and down, the dialog notes rising to open and falling to close,
// the purchase a bright chime, the placement a low thump; the music a seamless stereo loop.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/wav_file.h"
#include "tests/support/sound_analysis.h"

namespace bw::testing {
namespace {

PcmSound Load(const std::string& name) {
    PcmSound sound;
    std::string error;
    const std::filesystem::path file = std::filesystem::path(BW_SOUND_DIR) / (name + ".wav");
    EXPECT_TRUE(ReadWavFile(file, sound, &error)) << file << ": " << error;
    return sound;
}

float Peak(const PcmSound& sound) {
    float peak = 0.0f;
    for (float sample : sound.samples) peak = std::max(peak, std::abs(sample));
    return peak;
}

// How spiky the samples are: 3 for steady noise, far more when sharp bursts stand out of it.
double Kurtosis(const PcmSound& sound) {
    double mean = 0.0;
    for (float sample : sound.samples) mean += sample;
    mean /= static_cast<double>(sound.samples.size());
    double second = 0.0, fourth = 0.0;
    for (float sample : sound.samples) {
        const double d = sample - mean;
        second += d * d;
        fourth += d * d * d * d;
    }
    second /= static_cast<double>(sound.samples.size());
    fourth /= static_cast<double>(sound.samples.size());
    return fourth / (second * second);
}

// The loudness of each `window` seconds, loudest over quietest.
double Swing(const PcmSound& sound, double window) {
    double loudest = 0.0, quietest = 1e9;
    for (double at = 0.0; at + window <= sound.Seconds(); at += window) {
        const double rms = Rms(sound, at, at + window);
        loudest = std::max(loudest, rms);
        quietest = std::min(quietest, rms);
    }
    return loudest / std::max(quietest, 1e-9);
}

TEST(SoundAssets, EveryClipIsOneChannelOfTheRightLengthAndUnclipped) {
    struct Case {
        const char* name;
        double shortest;
        double longest;
    };
    const Case cases[] = {
        {"weld", 2.0, 2.0},         {"asphalt", 2.4, 2.4},       {"concrete", 2.0, 2.0},
        {"wof", 0.4, 0.7},          {"dialog_open", 0.15, 1.0},  {"dialog_close", 0.15, 1.0},
        {"upgrade_purchased", 0.5, 1.3}, {"upgrade_placed", 0.3, 1.0},
    };
    for (const Case& each : cases) {
        const PcmSound sound = Load(each.name);
        EXPECT_EQ(sound.channels, 1) << each.name;
        EXPECT_EQ(sound.sampleRate, 44100) << each.name;
        EXPECT_GE(sound.Seconds(), each.shortest - 1e-3) << each.name;
        EXPECT_LE(sound.Seconds(), each.longest + 1e-3) << each.name;
        EXPECT_GT(Peak(sound), 0.5f) << each.name;
        EXPECT_LE(Peak(sound), 0.95f) << each.name;
    }
}

TEST(SoundAssets, TheConstructionLoopsSoundLikeTheirWork) {
    const PcmSound weld = Load("weld");
    const auto weldSpectrum = PowerSpectrum(weld, 0.0, weld.Seconds());
    EXPECT_GT(BandShare(weldSpectrum, 44100, 2000, 12000), 0.8) << "welding fizzes high";
    EXPECT_GT(Kurtosis(weld), 6.0) << "and crackles with sparks";

    const PcmSound asphalt = Load("asphalt");
    const auto asphaltSpectrum = PowerSpectrum(asphalt, 0.0, asphalt.Seconds());
    EXPECT_GT(BandShare(asphaltSpectrum, 44100, 20, 300), 0.7) << "the paver rumbles low";
    EXPECT_LT(Centroid(asphaltSpectrum, 44100), 500.0);

    const PcmSound concrete = Load("concrete");
    const auto concreteSpectrum = PowerSpectrum(concrete, 0.0, concrete.Seconds());
    EXPECT_GT(BandShare(concreteSpectrum, 44100, 20, 2000), 0.9) << "the mix is dull and wet";
    EXPECT_GT(BandShare(concreteSpectrum, 44100, 200, 1200), 0.35) << "with its slosh in the middle";
    EXPECT_GT(Swing(concrete, 0.05), 2.0) << "swelling and ebbing as the drum turns";
}

TEST(SoundAssets, TheWhooshSweepsUpAndBackDown) {
    const PcmSound wof = Load("wof");
    const double third = wof.Seconds() / 3.0;
    const double rising = Centroid(PowerSpectrum(wof, 0.0, third), 44100);
    const double passing = Centroid(PowerSpectrum(wof, third, 2.0 * third), 44100);
    const double going = Centroid(PowerSpectrum(wof, 2.0 * third, wof.Seconds()), 44100);
    EXPECT_GT(passing, rising);
    EXPECT_GT(passing, going);
    double loudestAt = 0.0, loudest = 0.0;
    for (double at = 0.0; at + 0.02 <= wof.Seconds(); at += 0.02) {
        if (Rms(wof, at, at + 0.02) > loudest) {
            loudest = Rms(wof, at, at + 0.02);
            loudestAt = at / wof.Seconds();
        }
    }
    EXPECT_GT(loudestAt, 0.2);
    EXPECT_LT(loudestAt, 0.6) << "it swells and fades, no click";
}

TEST(SoundAssets, TheInterfaceClipsRingTheirNotes) {
    // The dialogs' two marimba notes: G5 up to C6 to open, C6 down to G5 to close.
    const PcmSound open = Load("dialog_open");
    EXPECT_NEAR(StrongestFrequency(open, 0.0, 0.05, 600, 1200), 784.0, 10.0);
    EXPECT_NEAR(StrongestFrequency(open, 0.1, 0.3, 600, 1200), 1046.5, 10.0);
    const PcmSound close = Load("dialog_close");
    EXPECT_NEAR(StrongestFrequency(close, 0.0, 0.05, 600, 1200), 1046.5, 10.0);
    EXPECT_NEAR(StrongestFrequency(close, 0.1, 0.3, 600, 1200), 784.0, 10.0);

    const PcmSound purchased = Load("upgrade_purchased");
    const auto chime = PowerSpectrum(purchased, 0.0, purchased.Seconds());
    EXPECT_GT(BandShare(chime, 44100, 1000, 12000), 0.8) << "a bright chime";

    const PcmSound placed = Load("upgrade_placed");
    EXPECT_GT(BandShare(PowerSpectrum(placed, 0.0, 0.1), 44100, 20, 300), 0.5) << "a low thump first";
}

TEST(SoundAssets, TheMusicIsAStereoLoopWithoutASeam) {
    const PcmSound music = Load("music");
    EXPECT_EQ(music.channels, 2);
    EXPECT_NEAR(music.Seconds(), 48.0, 1e-3);
    EXPECT_GT(Rms(music, 0.0, 0.5), 0.02) << "no silence where it starts over";
    EXPECT_GT(Rms(music, music.Seconds() - 0.5, music.Seconds()), 0.02);
    // The step from its last frame to its first is no bigger than the steps inside it.
    for (int channel = 0; channel < 2; ++channel) {
        float largestStep = 0.0f;
        for (size_t frame = 1; frame < music.Frames(); ++frame) {
            largestStep = std::max(largestStep, std::abs(music.At(frame, channel) - music.At(frame - 1, channel)));
        }
        EXPECT_LE(std::abs(music.At(0, channel) - music.At(music.Frames() - 1, channel)), 0.5f * largestStep) << channel;
    }
}

}  // namespace
}  // namespace bw::testing
