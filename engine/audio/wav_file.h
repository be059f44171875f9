#pragma once
// WAV files: the clips the game plays, what the wave backend writes, what the sound generator
// makes. Reads 8-, 16-, 24- and 32-bit integer and 32-bit float PCM, plain or in the
// "extensible" header; writes 16-bit PCM.
//
//   PcmSound sound;
//   std::string error;
//   if (!ReadWavFile("weld.wav", sound, &error)) { ... }
//   sound.Seconds();   // 1.9

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace bw {

// Sampled sound: interleaved frames of `channels` samples in -1..1.
struct PcmSound {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;

    size_t Frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
    // Sample `channel` of frame `frame`.
    float At(size_t frame, int channel) const { return samples[frame * static_cast<size_t>(channels) + channel]; }
};

// The whole file; false and a reason when it is not a WAV file this reader knows.
bool ParseWav(std::span<const uint8_t> bytes, PcmSound& sound, std::string* error);
bool ReadWavFile(const std::filesystem::path& file, PcmSound& sound, std::string* error);
// 16-bit PCM, samples clipped to -1..1.
bool WriteWavFile(const std::filesystem::path& file, const PcmSound& sound, std::string* error);

}  // namespace bw
