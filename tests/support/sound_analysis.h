#pragma once
// Measuring recorded sound in tests: the level of one frequency, the loudness of a stretch,
// the frequency of a tone, where sounds start; and the test tones the clips are made of.
//
//     ToneLevel(heard, 1000.0, 0.5, 0.9);        // amplitude of 1 kHz between 0.5 and 0.9 s
//     Bursts(heard, 0.02);                        // [start, end) of each stretch above 0.02
//
// Channel -1 is the mix of both channels; 0 left, 1 right.

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/audio/wav_file.h"

namespace bw::testing {

inline float SampleOf(const PcmSound& sound, size_t frame, int channel) {
    if (channel >= 0) {
        return sound.At(frame, std::min(channel, sound.channels - 1));
    }
    float sum = 0.0f;
    for (int c = 0; c < sound.channels; ++c) sum += sound.At(frame, c);
    return sum / static_cast<float>(sound.channels);
}

inline std::pair<size_t, size_t> FrameRange(const PcmSound& sound, double from, double to) {
    const size_t first = static_cast<size_t>(std::max(0.0, from) * sound.sampleRate);
    const size_t last = static_cast<size_t>(std::max(0.0, to) * sound.sampleRate);
    return {std::min(first, sound.Frames()), std::min(last, sound.Frames())};
}

// The amplitude of a sine at `frequency` in [from, to) seconds (a Goertzel filter): a sine of
// amplitude a there measures about a.
inline double ToneLevel(const PcmSound& sound, double frequency, double from, double to, int channel = -1) {
    const auto [first, last] = FrameRange(sound, from, to);
    if (last <= first) return 0.0;
    const double w = 2.0 * 3.14159265358979323846 * frequency / sound.sampleRate;
    const double coefficient = 2.0 * std::cos(w);
    double s1 = 0.0, s2 = 0.0;
    for (size_t frame = first; frame < last; ++frame) {
        const double s = SampleOf(sound, frame, channel) + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2.0 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(last - first);
}

inline double Rms(const PcmSound& sound, double from, double to, int channel = -1) {
    const auto [first, last] = FrameRange(sound, from, to);
    if (last <= first) return 0.0;
    double sum = 0.0;
    for (size_t frame = first; frame < last; ++frame) {
        const double s = SampleOf(sound, frame, channel);
        sum += s * s;
    }
    return std::sqrt(sum / static_cast<double>(last - first));
}

// The frequency in [low, high] with the strongest level in [from, to), to a tenth of a hertz.
inline double StrongestFrequency(const PcmSound& sound, double from, double to, double low, double high) {
    double best = low;
    double bestLevel = -1.0;
    for (double f = low; f <= high; f += 2.0) {
        const double level = ToneLevel(sound, f, from, to);
        if (level > bestLevel) {
            bestLevel = level;
            best = f;
        }
    }
    for (double f = best - 2.0; f <= best + 2.0; f += 0.1) {
        const double level = ToneLevel(sound, f, from, to);
        if (level > bestLevel) {
            bestLevel = level;
            best = f;
        }
    }
    return best;
}

// The first moment from `from` on (in 5 ms steps) at which the tone's level over the next
// 30 ms is below (Falls) or above (Rises) `level`; -1 when there is none.
inline double ToneFallsBelow(const PcmSound& sound, double frequency, double from, double level) {
    for (double t = from; t + 0.03 <= sound.Seconds(); t += 0.005) {
        if (ToneLevel(sound, frequency, t, t + 0.03) < level) return t;
    }
    return -1.0;
}

inline double ToneRisesAbove(const PcmSound& sound, double frequency, double from, double level) {
    for (double t = from; t + 0.03 <= sound.Seconds(); t += 0.005) {
        if (ToneLevel(sound, frequency, t, t + 0.03) > level) return t;
    }
    return -1.0;
}

// Stretches [start, end) in seconds whose level (the peak of each 5 ms) stays above threshold;
// gaps shorter than 20 ms do not split a stretch.
inline std::vector<std::pair<double, double>> Bursts(const PcmSound& sound, double threshold) {
    const size_t window = static_cast<size_t>(0.005 * sound.sampleRate);
    std::vector<std::pair<double, double>> bursts;
    bool inside = false;
    double start = 0.0, lastLoud = 0.0;
    for (size_t at = 0; at + window <= sound.Frames(); at += window) {
        float peak = 0.0f;
        for (size_t frame = at; frame < at + window; ++frame) peak = std::max(peak, std::abs(SampleOf(sound, frame, -1)));
        const double t = static_cast<double>(at) / sound.sampleRate;
        if (peak > threshold) {
            if (!inside) {
                inside = true;
                start = t;
            }
            lastLoud = t + 0.005;
        } else if (inside && t - lastLoud > 0.02) {
            bursts.push_back({start, lastLoud});
            inside = false;
        }
    }
    if (inside) bursts.push_back({start, lastLoud});
    return bursts;
}

// The power spectrum of [from, to): Hann-windowed blocks of kSpectrumBlock frames, averaged;
// bin k is frequency k * sampleRate / kSpectrumBlock.
inline constexpr size_t kSpectrumBlock = 2048;

inline void Fft(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * 3.14159265358979323846 / static_cast<double>(length));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = x[i + k];
                const std::complex<double> odd = x[i + k + length / 2] * w;
                x[i + k] = even + odd;
                x[i + k + length / 2] = even - odd;
                w *= step;
            }
        }
    }
}

inline std::vector<double> PowerSpectrum(const PcmSound& sound, double from, double to) {
    std::vector<double> power(kSpectrumBlock / 2, 0.0);
    const auto [first, last] = FrameRange(sound, from, to);
    std::vector<std::complex<double>> block(kSpectrumBlock);
    for (size_t at = first; at + kSpectrumBlock <= last; at += kSpectrumBlock / 2) {
        for (size_t i = 0; i < kSpectrumBlock; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979323846 * i / (kSpectrumBlock - 1));
            block[i] = hann * SampleOf(sound, at + i, -1);
        }
        Fft(block);
        for (size_t k = 0; k < power.size(); ++k) power[k] += std::norm(block[k]);
    }
    return power;
}

// The share of the spectrum's power between low and high hertz.
inline double BandShare(const std::vector<double>& power, int sampleRate, double low, double high) {
    double band = 0.0, total = 0.0;
    for (size_t k = 1; k < power.size(); ++k) {
        const double frequency = static_cast<double>(k) * sampleRate / kSpectrumBlock;
        total += power[k];
        if (frequency >= low && frequency < high) band += power[k];
    }
    return total > 0.0 ? band / total : 0.0;
}

// The power-weighted mean frequency of the spectrum.
inline double Centroid(const std::vector<double>& power, int sampleRate) {
    double weighted = 0.0, total = 0.0;
    for (size_t k = 1; k < power.size(); ++k) {
        weighted += power[k] * static_cast<double>(k) * sampleRate / kSpectrumBlock;
        total += power[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// A mono sine clip: `seconds` long at `frequency` and amplitude 0.5, with 5 ms ramps.
inline void WriteTone(const std::filesystem::path& file, double frequency, double seconds) {
    PcmSound tone;
    tone.sampleRate = 44100;
    tone.channels = 1;
    const size_t frames = static_cast<size_t>(seconds * tone.sampleRate);
    const size_t ramp = static_cast<size_t>(0.005 * tone.sampleRate);
    tone.samples.resize(frames);
    for (size_t i = 0; i < frames; ++i) {
        const double edge = std::min({1.0, static_cast<double>(i) / ramp, static_cast<double>(frames - i) / ramp});
        tone.samples[i] = static_cast<float>(0.5 * edge * std::sin(2.0 * 3.14159265358979323846 * frequency * i / tone.sampleRate));
    }
    WriteWavFile(file, tone, nullptr);
}

}  // namespace bw::testing
