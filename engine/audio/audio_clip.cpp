/*
 * Loads named WAV files into OpenAL buffers and shares one clip per name. AudioClips::Get finds or
 * creates the clip in a library and has Buffer decode and upload it at once. The outcome stays in
 * buffer and failed until Unload clears both, after which the next Buffer call loads afresh.
 * ClipField stores a clip as its name and restores it through Get.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <AL/al.h>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_device.h"
#include "engine/audio/wav_file.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"

namespace bw {

namespace {

// Never destroyed: clips are referenced by components of static scene state until exit.
std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>& Library() {
    static auto* clips = new std::map<std::string, std::unique_ptr<AudioClip>, std::less<>>();
    return *clips;
}

}  // namespace

unsigned AudioClip::Buffer() {
    // A failed clip returns 0 from here, so a bad file is read and logged once, not at each call.
    if (buffer != 0 || failed) {
        return buffer;
    }
    AudioDevice* device = AudioDevice::Current();
    // A missing device does not set failed, so a later call can still load the clip.
    if (!device) {
        return 0;
    }
    const std::filesystem::path file = device->SoundDirectory() / (name + ".wav");
    PcmSound sound;
    std::string reason;
    if (!ReadWavFile(file, sound, &reason)) {
        Log::Errorf("sound clip \"{}\": cannot read {}: {}; it stays silent", name, file.string(), reason);
        failed = true;
        return 0;
    }
    if (sound.channels > 2) {
        Log::Errorf("sound clip \"{}\": {} has {} channels, at most 2 play; it stays silent", name, file.string(),
                    sound.channels);
        failed = true;
        return 0;
    }

    std::vector<int16_t> pcm(sound.samples.size());
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Clamping comes first because 1.5 would scale to about 49150, beyond 16 bits. 1.0 becomes
        // 32767, -1.0 becomes -32767 and 0.5 becomes 16384.
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(sound.samples[i], -1.0f, 1.0f) * 32767.0f));
    }
    ALuint made = 0;
    // Clears any older error, so the single check below speaks for these two calls only.
    alGetError();
    alGenBuffers(1, &made);
    alBufferData(made, sound.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), sound.sampleRate);
    if (alGetError() != AL_NO_ERROR) {
        Log::Errorf("sound clip \"{}\": the device refused its {} samples; it stays silent", name, pcm.size());
        if (made != 0) alDeleteBuffers(1, &made);
        failed = true;
        return 0;
    }
    buffer = made;
    channels = sound.channels;
    length = static_cast<float>(sound.Seconds());
    return buffer;
}

// Sources must have let go of the buffer first, as OpenAL refuses to delete one that is still
// attached.
void AudioClip::Unload() {
    if (buffer != 0) {
        ALuint owned = buffer;
        alDeleteBuffers(1, &owned);
    }
    buffer = 0;
    failed = false;
    length = 0.0f;
    channels = 0;
}

// Never returns null: a clip whose file cannot be loaded is still returned and stays silent.
AudioClip* AudioClips::Get(std::string_view name) {
    auto& clips = Library();
    auto found = clips.find(name);
    if (found == clips.end()) {
        found = clips.emplace(std::string(name), std::make_unique<AudioClip>(std::string(name))).first;
    }
    AudioClip* clip = found->second.get();
    clip->Buffer();  // decoded now, while the scene loads, rather than at its first play
    return clip;
}

bool AudioClips::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    // Without dots or slashes, the path built in Buffer stays directly inside the sound directory.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

void AudioClips::UnloadAll() {
    // Clips stay in the library, so pointers held elsewhere remain valid.
    for (auto& [name, clip] : Library()) {
        clip->Unload();
    }
}

void ClipField(FieldVisitor& visitor, const char* name, AudioClip*& clip) {
    visitor.Custom(
        name,
        [&clip](nlohmann::json& out) { out = clip ? nlohmann::json(clip->Name()) : nlohmann::json(nullptr); },
        [&clip](const nlohmann::json& in) {
            if (in.is_null()) {
                clip = nullptr;
                return;
            }
            // Throws before clip is assigned, so a bad value leaves the old clip in place.
            if (!in.is_string() || !AudioClips::IsValidName(in.get<std::string>())) {
                throw FieldError::Expected("a clip name (letters, digits, '_', '-') or null", in);
            }
            clip = AudioClips::Get(in.get<std::string>());
        });
}

}  // namespace bw
