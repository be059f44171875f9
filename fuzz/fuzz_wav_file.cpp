// Feeds arbitrary bytes to the WAV reader the clips are decoded with. Nothing may crash or
// read outside the input; what it accepts has a known format and only samples in -1..1.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "engine/audio/wav_file.h"
#include "engine/core/log.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    bw::Log::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bw::PcmSound sound;
    std::string error;
    if (!bw::ParseWav(std::span<const uint8_t>(data, size), sound, &error)) {
        Check(!error.empty());
        return 0;
    }
    Check(sound.channels >= 1 && sound.channels <= 8);
    Check(sound.sampleRate >= 1000 && sound.sampleRate <= 384000);
    Check(sound.samples.size() % static_cast<size_t>(sound.channels) == 0);
    Check(sound.samples.size() <= size);
    for (float sample : sound.samples) {
        Check(std::isfinite(sample) && sample >= -1.0f && sample <= 1.0f);
    }
    return 0;
}
