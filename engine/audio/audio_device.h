#pragma once
// AudioDevice: the open sound output, on OpenAL Soft. The frame loop opens one (not in
// headless runs), calls Update once a frame after every component has run, and closes it at
// shutdown. Components reach it through Current(); with none open they do nothing.
//
//   std::string error;
//   auto device = AudioDevice::Open({soundDirectory}, &error);   // null and a reason: silent
//   ...
//   device->Update();   // end of each frame: the listener, then every playing source
//
// OpenAL Soft picks its backend from ALSOFT_DRIVERS: the sound card normally; "null" plays
// nothing; "wave" writes what is played to the file named by the "[wave] file=" entry of the
// configuration file in ALSOFT_CONF. Tests and CI use the last two.
//
// Distances, roll-off and mute are computed here, not by OpenAL (its distance model is off):
// each source's gain is its volume times its roll-off at its distance from the listener's ear,
// and zero while muted. What changes in a frame reaches the device at that frame's Update.

#include <filesystem>
#include <memory>
#include <string>

#include <glm/vec3.hpp>

namespace bw {

struct AudioDeviceOptions {
    std::filesystem::path soundDirectory;  // where clips are read from: <name>.wav
};

// Where the listener is this frame.
struct ListenerPose {
    glm::vec3 position{0.0f};  // the listener's object: directions (panning) are seen from here
    glm::vec3 ear{0.0f};       // distances (roll-off) are measured from here
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

class AudioDevice {
public:
    // Opens the default output. Null and a reason when OpenAL finds none.
    static std::unique_ptr<AudioDevice> Open(const AudioDeviceOptions& options, std::string* error);
    // Releases every source's voices and every clip's buffer, then closes the output.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The open device, or null.
    static AudioDevice* Current();

    // Once a frame: places the listener (the first enabled AudioListener) and brings every
    // enabled AudioSource's voices up to date (clip, pitch, loop, gain, position, play requests).
    void Update();
    // The app is paused: the output stops mixing until it resumes (sources keep their place).
    void SetPaused(bool paused);

    const std::filesystem::path& SoundDirectory() const { return options.soundDirectory; }
    int SampleRate() const { return sampleRate; }
    // "OpenAL 1.1 ALSOFT 1.19.1 on \"OpenAL Soft\", 44100 Hz" for the log.
    const std::string& Description() const { return description; }
    const ListenerPose& Listener() const { return pose; }
    // How much sound the mixer has made since the device opened, in nanoseconds of its own
    // time (not the wall clock's: a busy machine delays the mixer, a paused device holds it).
    // Waits for a mix in progress, so a change asked before the call is taken up by the mix
    // that starts at the value returned, if not sooner. -1 when OpenAL Soft cannot tell.
    long long MixedNanoseconds() const;

private:
    AudioDevice() = default;
    void PlaceListener();

    AudioDeviceOptions options;
    void* device = nullptr;   // ALCdevice
    void* context = nullptr;  // ALCcontext
    int sampleRate = 0;
    std::string description;
    ListenerPose pose;
    ListenerPose appliedPose;
    bool listenerApplied = false;
    bool paused = false;
    void* readClock = nullptr;  // alcGetInteger64vSOFT, or null
};

}  // namespace bw
