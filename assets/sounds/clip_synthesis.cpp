/*
 * Builds short mono sounds from seeded random numbers, then offers a few edits for interleaved
 * sound buffers. A clip function computes one frame at a time from noise, decaying levels and
 * filters; a looping clip goes through MakeLoop, and Mono sets the final level. Filters, followers
 * and dice carry state from frame to frame, so frames must be computed in order from zero. The
 * looping clips compute more frames than they return, because the surplus is spent on the
 * crossfade.
 */
#include "assets/sounds/clip_synthesis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace bw::sounds {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kClipPeak = 0.9f;

// A seeded source of noise and chances (xorshift64*), so every build makes the same clips.
class Dice {
public:
    // Xorshift can never leave a state of zero, so the + 1 turns seed 0 into state 1; the large
    // odd multiplier spreads small seeds over the high bits too.
    explicit Dice(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    // Uniform in [0, 1).
    double Unit() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<double>((state * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
    }
    double Between(double low, double high) { return low + (high - low) * Unit(); }
    float White() { return static_cast<float>(2.0 * Unit() - 1.0); }
    // Callers pass events per second divided by the rate: 140 / 44100 is about one frame in 315,
    // which averages 140 a second.
    bool Chance(double probability) { return Unit() < probability; }

private:
    uint64_t state;
};

// A second-order filter (the audio cookbook's low-pass, high-pass and band-pass).
class Biquad {
public:
    static Biquad LowPass(double frequency, double q, int rate) { Biquad f; f.SetLowPass(frequency, q, rate); return f; }
    static Biquad HighPass(double frequency, double q, int rate) { Biquad f; f.SetHighPass(frequency, q, rate); return f; }
    static Biquad BandPass(double frequency, double q, int rate) { Biquad f; f.SetBandPass(frequency, q, rate); return f; }

    // Changes only the coefficients and leaves z1 and z2 alone, as the other two setters do, so a
    // filter can be retuned while it runs without losing its memory.
    void SetLowPass(double frequency, double q, int rate) {
        const auto [c, alpha] = Angle(frequency, q, rate);
        Set((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    void SetHighPass(double frequency, double q, int rate) {
        const auto [c, alpha] = Angle(frequency, q, rate);
        Set((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    }
    // Unity gain at the centre.
    void SetBandPass(double frequency, double q, int rate) {
        const auto [c, alpha] = Angle(frequency, q, rate);
        Set(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
    }

    // Transposed direct form II: z1 and z2 hold what earlier frames still owe to the next two
    // outputs. z1 must be updated before z2, because it needs the previous frame's z2.
    float Process(float x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return static_cast<float>(y);
    }

private:
    // The clamp keeps the frequency below half the rate, where the formulas hold: at 44100 Hz the
    // ceiling is 19845. std::clamp needs low <= high, so rate must be at least 23; q must not be
    // zero.
    static std::pair<double, double> Angle(double frequency, double q, int rate) {
        const double w = 2 * kPi * std::clamp(frequency, 10.0, rate * 0.45) / rate;
        return {std::cos(w), std::sin(w) / (2 * q)};
    }
    void Set(double nb0, double nb1, double nb2, double na0, double na1, double na2) {
        b0 = nb0 / na0;
        b1 = nb1 / na0;
        b2 = nb2 / na0;
        a1 = na1 / na0;
        a2 = na2 / na0;
    }

    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
};

// Follows a target with a time constant: the smooth envelopes.
class Smoother {
public:
    // step is the share of the remaining gap closed per frame, so about 63% of a jump is covered
    // after the given seconds: 0.03 s at 44100 Hz is 1323 frames.
    Smoother(double seconds, int rate, float start = 0.0f) : value(start), step(1.0 - std::exp(-1.0 / (seconds * rate))) {}
    float Next(float target) {
        value += static_cast<float>(step * (target - value));
        return value;
    }

private:
    float value;
    double step;
};

// Leaky integrated white noise: most of its energy low.
class BrownNoise {
public:
    float Next(Dice& dice) {
        // Dividing by 1.02 is the leak that keeps the running sum bounded: value cannot pass 1,
        // since (1 + 0.02) / 1.02 is 1 again, so the output stays within 3.5 either way.
        value = (value + 0.02f * dice.White()) / 1.02f;
        return value * 3.5f;
    }

private:
    float value = 0.0f;
};

// x holds loop + fade frames; the result is `loop` frames that repeat without a seam: it starts
// at x[fade] and its last `fade` frames blend x's tail into x's first frames. Its first 4 ms
// rise from silence, so a loop that starts over mid-sound does not click (a dip that short
// goes unheard where it wraps).
std::vector<float> MakeLoop(const std::vector<float>& x, size_t loop, size_t fade) {
    std::vector<float> y(loop);
    // loop must not be smaller than fade, or this unsigned difference wraps round.
    for (size_t i = 0; i < loop - fade; ++i) {
        y[i] = x[fade + i];
    }
    const size_t rise = std::min<size_t>(176, loop - fade);
    for (size_t i = 0; i < rise; ++i) {
        y[i] *= static_cast<float>(i) / static_cast<float>(rise);
    }
    for (size_t j = 0; j < fade; ++j) {
        // The squares of these weights add to 1, which keeps the power of two unrelated noises
        // level through the blend. At j = 0 the frame is x[loop], which follows the x[loop - 1]
        // before it; at the last j it is nearly x[fade - 1], which leads into the x[fade] where
        // the loop begins.
        const double w = std::sin(0.5 * kPi * static_cast<double>(j) / static_cast<double>(fade));
        const double keep = std::cos(0.5 * kPi * static_cast<double>(j) / static_cast<double>(fade));
        y[loop - fade + j] = static_cast<float>(x[loop + j] * keep + x[j] * w);
    }
    return y;
}

PcmSound Mono(std::vector<float> samples, int rate) {
    PcmSound sound;
    sound.sampleRate = rate;
    sound.channels = 1;
    sound.samples = std::move(samples);
    NormalizePeak(sound, kClipPeak);
    return sound;
}

// ---- weld ----

PcmSound Weld(int rate) {
    const double loopSeconds = 2.0;
    const double fadeSeconds = 0.12;
    const size_t loop = static_cast<size_t>(loopSeconds * rate);
    const size_t fade = static_cast<size_t>(fadeSeconds * rate);
    Dice dice(1);

    Biquad sizzleHigh = Biquad::HighPass(1800, 0.7, rate);
    Biquad sizzleLow = Biquad::LowPass(9500, 0.7, rate);
    Biquad crackleBand = Biquad::BandPass(3800, 0.7, rate);
    Biquad buzzHigh = Biquad::HighPass(900, 0.7, rate);
    Smoother arc(0.03, rate, 0.8f);  // the arc's slow flare and fade
    float arcTarget = 0.8f;
    float crackle = 0.0f;
    double crackleDecay = 0.99;
    float buzz = 0.0f;
    // The per-frame factor that lets buzz fall to about 37% in 0.6 ms, roughly 0.963 at 44100 Hz.
    // The other decays in these clips are built the same way.
    const double buzzDecay = std::exp(-1.0 / (0.0006 * rate));
    double nextBuzz = 0.0;

    std::vector<float> x(loop + fade);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % static_cast<size_t>(0.07 * rate) == 0) {
            arcTarget = static_cast<float>(dice.Between(0.55, 1.0));
        }
        const float flare = arc.Next(arcTarget);

        // The fizz: steady high noise.
        const float sizzle = sizzleLow.Process(sizzleHigh.Process(dice.White()));

        // Crackles: sparks bursting, about 140 a second, mostly small, now and then a loud one.
        if (dice.Chance(140.0 / rate)) {
            // Cubing pushes the draw towards zero: 0.5 becomes 0.125, giving a level of about
            // 0.26, so half the sparks stay under that and a loud one is rare.
            const double size = std::pow(dice.Unit(), 3.0);
            // Taking the larger level stops a faint new spark from cutting off a loud one still
            // ringing; the decay is replaced either way.
            crackle = std::max(crackle, static_cast<float>(0.15 + 0.85 * size));
            crackleDecay = std::exp(-1.0 / (dice.Between(0.0004, 0.0025) * rate));
        }
        crackle *= static_cast<float>(crackleDecay);
        const float spark = crackleBand.Process(dice.White() * crackle) + 0.35f * dice.White() * crackle;

        // The short-circuit buzz: a rough click about 120 times a second.
        if (t >= nextBuzz) {
            buzz = static_cast<float>(dice.Between(0.5, 1.0));
            nextBuzz = t + dice.Between(0.9, 1.1) / 120.0;
        }
        buzz *= static_cast<float>(buzzDecay);
        const float buzzing = buzzHigh.Process(dice.White() * buzz);

        // The transformer's hum, 100 Hz and two overtones (whole cycles in the loop).
        const float hum = static_cast<float>(std::sin(2 * kPi * 100 * t) + 0.5 * std::sin(2 * kPi * 200 * t) +
                                             0.3 * std::sin(2 * kPi * 300 * t));

        x[i] = 0.3f * flare * sizzle + 1.6f * spark + 0.3f * flare * buzzing + 0.02f * hum;
    }
    // The arc strikes: a bright crack right at the start, where a restarted loop begins.
    Biquad strikeBand = Biquad::BandPass(3000, 0.9, rate);
    // Added from x[fade] on because MakeLoop takes its frame 0 from there; at x[0] it would land
    // in the blended tail instead. By the cut at 12 ms env is down to about 2%.
    for (size_t i = 0; i < static_cast<size_t>(0.012 * rate); ++i) {
        const double env = std::exp(-static_cast<double>(i) / (0.003 * rate));
        x[fade + i] += static_cast<float>(1.6 * env) * strikeBand.Process(dice.White());
    }
    return Mono(MakeLoop(x, loop, fade), rate);
}

// ---- asphalt ----

PcmSound Asphalt(int rate) {
    const double loopSeconds = 2.4;
    const double fadeSeconds = 0.15;
    // Firings per second times the loop length must be a whole number, or the two stretches
    // MakeLoop blends would hold firings out of step.
    const double firings = 37.5;  // a second: 90 in the loop
    const size_t loop = static_cast<size_t>(loopSeconds * rate);
    const size_t fade = static_cast<size_t>(fadeSeconds * rate);
    Dice dice(2);

    Biquad bodyLow = Biquad::BandPass(70, 3.5, rate);
    Biquad bodyHigh = Biquad::BandPass(145, 3.0, rate);
    Biquad chugBand = Biquad::LowPass(420, 0.8, rate);
    Biquad rumbleLow = Biquad::LowPass(170, 0.7, rate);
    Biquad gravelBand = Biquad::BandPass(1500, 1.1, rate);
    Biquad gravelLow = Biquad::BandPass(650, 1.4, rate);
    Biquad darker = Biquad::LowPass(2600, 0.7, rate);
    BrownNoise brown;
    float chug = 0.0f;
    const double chugDecay = std::exp(-1.0 / (0.006 * rate));
    float grain = 0.0f;
    double grainDecay = 0.99;
    Smoother load(0.25, rate, 0.8f);  // the engine labours and eases as the screed takes mix
    float loadTarget = 0.8f;

    std::vector<float> x(loop + fade);
    // Counted in frames and kept fractional: at 16000 Hz it is 426.67, and adding it to nextFiring
    // keeps rounding from piling up into drift.
    const double period = rate / firings;
    double nextFiring = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        if (i % static_cast<size_t>(0.4 * rate) == 0) {
            loadTarget = static_cast<float>(dice.Between(0.7, 1.0));
        }
        const float labour = load.Next(loadTarget);

        float impulse = 0.0f;
        if (static_cast<double>(i) >= nextFiring) {
            impulse = static_cast<float>(dice.Between(0.8, 1.2));
            chug = impulse;
            nextFiring += period;
        }
        chug *= static_cast<float>(chugDecay);
        const float engine = 9.0f * bodyLow.Process(impulse) + 5.0f * bodyHigh.Process(impulse) +
                             0.8f * chugBand.Process(dice.White() * chug);

        // Swings between 0.5 and 1 once per firing, so the rumble pulses with the engine and also
        // fits the loop in whole cycles.
        const float cycle = static_cast<float>(0.75 + 0.25 * std::sin(2 * kPi * firings * t));
        const float rumble = rumbleLow.Process(brown.Next(dice)) * cycle;

        // Gravel crunching under the screed: short grains, about 45 a second.
        if (dice.Chance(45.0 / rate)) {
            grain = std::max(grain, static_cast<float>(dice.Between(0.2, 1.0)));
            grainDecay = std::exp(-1.0 / (dice.Between(0.004, 0.015) * rate));
        }
        grain *= static_cast<float>(grainDecay);
        const float noise = dice.White() * grain;
        const float gravel = gravelBand.Process(noise) + 0.8f * gravelLow.Process(noise);

        x[i] = darker.Process(labour * (0.9f * engine + 0.9f * rumble) + 0.45f * gravel);
    }
    return Mono(MakeLoop(x, loop, fade), rate);
}

// ---- concrete ----

struct Gloop {
    double age = 0.0;
    // Zero marks the slot as free; age counts in seconds up to this value.
    double duration = 0.0;
    double frequency = 0.0;
    double phase = 0.0;
    double size = 0.0;
};

PcmSound Concrete(int rate) {
    const double loopSeconds = 2.0;
    const double fadeSeconds = 0.15;
    const double turn = 1.0;  // seconds per turn of the drum
    const size_t loop = static_cast<size_t>(loopSeconds * rate);
    const size_t fade = static_cast<size_t>(fadeSeconds * rate);
    Dice dice(3);

    Biquad slosh = Biquad::BandPass(400, 2.0, rate);
    Biquad sloshBody = Biquad::LowPass(700, 0.7, rate);
    Biquad rumbleLow = Biquad::LowPass(140, 0.7, rate);
    Biquad splatBand = Biquad::BandPass(1800, 1.2, rate);
    Biquad darker = Biquad::LowPass(2400, 0.7, rate);
    BrownNoise brown;
    std::array<Gloop, 8> gloops{};
    float splat = 0.0f;
    const double splatDecay = std::exp(-1.0 / (0.003 * rate));

    std::vector<float> x(loop + fade);
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;

        // Two sloshes a turn as the mix falls from the drum's blades: the wash swells and ebbs
        // but never stops, and its band sweeps up as each wave breaks.
        const double phase = std::fmod(2.0 * t / turn, 1.0);
        // Zero at both ends of the slosh, so phase wrapping from 1 to 0 makes no jump; the
        // exponential moves the crest ahead of the midpoint.
        const double swell = std::pow(std::sin(kPi * phase), 2.0) * std::exp(-1.5 * phase);
        const double wave = 0.25 + 0.75 * swell / 0.57;  // swell peaks near 0.57
        // Retuning takes a sine and a cosine, so it is done every 32 frames, under 1 ms at 44100
        // Hz and short against a half-second slosh.
        if (i % 32 == 0) {
            slosh.SetBandPass(260 + 480 * swell / 0.57, 2.0, rate);
        }
        const float sloshing = static_cast<float>(wave) * (slosh.Process(dice.White()) + 0.3f * sloshBody.Process(dice.White()));

        // Gloops: bubbles rising through the mix, thick during a slosh, a few between.
        if (dice.Chance((3.0 + 22.0 * swell / 0.57) / rate)) {
            // Takes the first free slot; when all eight are sounding the new bubble is dropped,
            // which bounds the work per frame.
            for (Gloop& gloop : gloops) {
                if (gloop.duration == 0.0) {
                    gloop = {0.0, dice.Between(0.04, 0.11), dice.Between(170, 480), 0.0, dice.Between(0.3, 1.0)};
                    break;
                }
            }
        }
        float bubbles = 0.0f;
        for (Gloop& gloop : gloops) {
            if (gloop.duration == 0.0) {
                continue;
            }
            const double along = gloop.age / gloop.duration;
            const double frequency = gloop.frequency * (1.0 + 1.4 * along);  // a bubble rises in pitch
            // Adding up the phase keeps the wave continuous as a 200 Hz bubble climbs towards 480
            // Hz. Using age times the current frequency would make the pitch climb twice as fast.
            gloop.phase += 2 * kPi * frequency / rate;
            // Zero at birth and at the end of the bubble's life, so freeing the slot does not
            // click.
            const double shape = std::sin(kPi * along);
            bubbles += static_cast<float>(gloop.size * shape * shape * std::exp(-2.5 * along) * std::sin(gloop.phase));
            gloop.age += 1.0 / rate;
            if (gloop.age >= gloop.duration) {
                gloop.duration = 0.0;
            }
        }

        // Wet splatter at the height of a slosh.
        if (dice.Chance(25.0 * swell / rate)) {
            splat = std::max(splat, static_cast<float>(dice.Between(0.3, 1.0)));
        }
        splat *= static_cast<float>(splatDecay);
        const float splatter = splatBand.Process(dice.White() * splat);

        // The drum turning: a low grinding rumble that swells once a turn.
        const float turning = static_cast<float>(0.7 + 0.3 * std::sin(2 * kPi * t / turn));
        const float rumble = rumbleLow.Process(brown.Next(dice)) * turning;

        x[i] = darker.Process(1.4f * sloshing + 0.8f * bubbles + 0.3f * splatter + 0.5f * rumble);
    }
    return Mono(MakeLoop(x, loop, fade), rate);
}

// ---- wof ----

PcmSound Wof(int rate) {
    const double seconds = 0.55;
    const double peakAt = 0.2;
    const size_t frames = static_cast<size_t>(seconds * rate);
    Dice dice(4);
    Biquad band = Biquad::BandPass(300, 1.3, rate);
    Biquad air = Biquad::BandPass(600, 1.6, rate);
    Biquad soft = Biquad::LowPass(7000, 0.7, rate);

    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Up from 250 Hz to 2 kHz as it swings past, then down to 800 Hz as it goes.
        const double frequency = t < peakAt ? 250.0 * std::pow(8.0, t / peakAt)
                                            : 2000.0 * std::pow(0.4, (t - peakAt) / (seconds - peakAt));
        if (i % 16 == 0) {
            band.SetBandPass(frequency, 1.3, rate);
            air.SetBandPass(frequency * 2.0, 1.6, rate);
        }
        const double rise = std::sin(0.5 * kPi * std::min(t / peakAt, 1.0));
        // rise reaches 1 just where fall starts from 1, so the level has no step there; the tail
        // then sinks to nearly zero by the last frame, so the clip needs no separate fade.
        const double fall = t < peakAt ? 1.0 : std::pow(1.0 - (t - peakAt) / (seconds - peakAt), 1.6);
        const float noise = soft.Process(dice.White());
        x[i] = static_cast<float>(rise * rise * fall) * (band.Process(noise) + 0.4f * air.Process(noise));
    }
    return Mono(std::move(x), rate);
}

}  // namespace

const std::vector<std::string>& SynthesizedClipNames() {
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid. The names must match the tests in SynthesizeClip.
    static const std::vector<std::string> names{"weld", "asphalt", "concrete", "wof"};
    return names;
}

PcmSound SynthesizeClip(const std::string& name, int sampleRate) {
    if (name == "weld") return Weld(sampleRate);
    if (name == "asphalt") return Asphalt(sampleRate);
    if (name == "concrete") return Concrete(sampleRate);
    if (name == "wof") return Wof(sampleRate);
    throw std::runtime_error("no synthesized clip is called \"" + name + "\"");
}

PcmSound MixToMono(const PcmSound& sound) {
    PcmSound mono;
    mono.sampleRate = sound.sampleRate;
    mono.channels = 1;
    const size_t frames = sound.Frames();
    mono.samples.resize(frames);
    for (size_t frame = 0; frame < frames; ++frame) {
        float sum = 0.0f;
        for (int channel = 0; channel < sound.channels; ++channel) {
            sum += sound.At(frame, channel);
        }
        // Averages instead of summing, so the result cannot exceed the loudest input: 0.6 and 0.2
        // give 0.4.
        mono.samples[frame] = sum / static_cast<float>(sound.channels);
    }
    return mono;
}

PcmSound Cut(const PcmSound& sound, size_t fromFrame, size_t frames) {
    PcmSound cut;
    cut.sampleRate = sound.sampleRate;
    cut.channels = sound.channels;
    // A start past the end gives an empty sound rather than an error. With 100 frames, asking for
    // 20 from frame 90 returns the last 10.
    const size_t first = std::min(fromFrame, sound.Frames());
    const size_t last = std::min(fromFrame + frames, sound.Frames());
    const size_t width = static_cast<size_t>(sound.channels);
    cut.samples.assign(sound.samples.begin() + static_cast<long>(first * width),
                       sound.samples.begin() + static_cast<long>(last * width));
    return cut;
}

void NormalizePeak(PcmSound& sound, float peak) {
    float loudest = 0.0f;
    for (float sample : sound.samples) {
        loudest = std::max(loudest, std::abs(sample));
    }
    // Silent or empty sound: the division below would be by zero.
    if (loudest <= 0.0f) {
        return;
    }
    const float scale = peak / loudest;
    for (float& sample : sound.samples) {
        sample *= scale;
    }
}

void TrimSilence(PcmSound& sound, float thresholdDb, double keepSeconds) {
    float loudest = 0.0f;
    for (float sample : sound.samples) {
        loudest = std::max(loudest, std::abs(sample));
    }
    // thresholdDb is a positive distance down from the peak: 40 gives a factor of 0.01, so a peak
    // of 0.5 puts the threshold at 0.005.
    const float threshold = loudest * std::pow(10.0f, -thresholdDb / 20.0f);
    const size_t frames = sound.Frames();
    size_t first = frames;
    size_t last = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        for (int channel = 0; channel < sound.channels; ++channel) {
            // One loud channel is enough to keep the frame. The comparison is strict, so a silent
            // sound, whose threshold is 0, has no loud frame and is emptied below.
            if (std::abs(sound.At(frame, channel)) > threshold) {
                first = std::min(first, frame);
                last = frame + 1;
            }
        }
    }
    if (first >= last) {
        sound.samples.clear();
        return;
    }
    const size_t keep = static_cast<size_t>(keepSeconds * sound.sampleRate);
    // Tested before subtracting because size_t cannot go below zero: with keep at 441, first 1000
    // becomes 559 and first 300 becomes 0.
    first = first > keep ? first - keep : 0;
    sound = Cut(sound, first, last - first);
}

void FadeOut(PcmSound& sound, double seconds) {
    const size_t frames = sound.Frames();
    // Capped at the length, so a long fade covers the whole sound. When it is 0 the loop does not
    // run and the division by fade is not reached.
    const size_t fade = std::min(frames, static_cast<size_t>(seconds * sound.sampleRate));
    for (size_t i = 0; i < fade; ++i) {
        // i counts back from the end, so the last frame gets gain 0; with a fade of 4 the closing
        // gains are 0.75, 0.5, 0.25, 0.
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        const size_t frame = frames - 1 - i;
        for (int channel = 0; channel < sound.channels; ++channel) {
            sound.samples[frame * static_cast<size_t>(sound.channels) + channel] *= gain;
        }
    }
}

}  // namespace bw::sounds
