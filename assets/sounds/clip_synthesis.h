#pragma once
// The clips we make by synthesis rather than with instruments: the three construction loops
// and the whoosh. Each is built from noise, filters and envelopes, with a fixed seed, so a build
// always makes the same file.
//
//   weld      arc welding: a fizzing, crackling bed of high noise (most energy above 2 kHz),
//             a 120 Hz short-circuit buzz and a faint mains hum; a 2 s loop
//   asphalt   the paver: a low diesel chug at 37.5 firings a second over low-passed rumble,
//             with the crunch of gravel; a 2.4 s loop
//   concrete  the mixer drum: two sloshes per turn (noise through a sweeping band) and gloopy
//             bubbles (short rising tones); a 2 s loop
//   wof       a whoosh: noise through a band that sweeps up and back down; 0.55 s
//
// And the small editing steps the generator applies to what FluidSynth renders.

#include <string>
#include <vector>

#include "engine/audio/wav_file.h"

namespace bw::sounds {

// "weld", "asphalt", "concrete", "wof".
const std::vector<std::string>& SynthesizedClipNames();
// Mono at sampleRate, peak 0.9. Throws std::runtime_error for another name.
PcmSound SynthesizeClip(const std::string& name, int sampleRate);

// Editing.
PcmSound MixToMono(const PcmSound& sound);
// Frames [fromFrame, fromFrame + frames), cut to what there is.
PcmSound Cut(const PcmSound& sound, size_t fromFrame, size_t frames);
// Scales so the loudest sample has this size (a silent sound stays silent).
void NormalizePeak(PcmSound& sound, float peak);
// Drops the quiet start and end: everything quieter than thresholdDb below the peak, keeping
// `keepSeconds` before the first loud sample.
void TrimSilence(PcmSound& sound, float thresholdDb, double keepSeconds);
void FadeOut(PcmSound& sound, double seconds);

}  // namespace bw::sounds
