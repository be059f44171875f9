/*
 * Opens the default OpenAL output with one context, publishes it through a file-wide pointer and
 * tears both down in the destructor. Each Update first settles the listener's pose, then hands it
 * to every enabled source, which derives its gain and voices from it. The pointer does not own the
 * device: the caller of Open does, and a second Open fails while the first device lives.
 */
#include "engine/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <fmt/format.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"

namespace bw {

namespace {

AudioDevice* currentDevice = nullptr;

ALCdevice* AsDevice(void* device) { return static_cast<ALCdevice*>(device); }

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(const AudioDeviceOptions& options, std::string* error) {
    if (currentDevice) {
        if (error) *error = "an audio device is open already";
        return nullptr;
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        if (error) *error = "OpenAL found no output device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Either failure can leave a context behind, so it is destroyed before the device it belongs
    // to is closed.
    if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        if (error) *error = "OpenAL could not make a context on its output device";
        return nullptr;
    }
    // Roll-off is ours (AudioSource::Rolloff); OpenAL only pans.
    alDistanceModel(AL_NONE);
    alDopplerFactor(0.0f);

    std::unique_ptr<AudioDevice> opened(new AudioDevice());
    opened->options = options;
    opened->device = device;
    opened->context = context;
    ALCint frequency = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &frequency);
    opened->sampleRate = frequency;
    const char* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
    const char* version = alGetString(AL_VERSION);
    opened->description = fmt::format("OpenAL {} on \"{}\", {} Hz", version ? version : "?", name ? name : "?", frequency);
    if (alcIsExtensionPresent(device, "ALC_SOFT_device_clock") == ALC_TRUE) {
        opened->readClock = alcGetProcAddress(device, "alcGetInteger64vSOFT");
    }
    // Published only once everything has succeeded, so a failed Open leaves the pointer null and
    // can be tried again.
    currentDevice = opened.get();
    return opened;
}

AudioDevice::~AudioDevice() {
    // The output stops first, where it is: stopping the voices while it still mixed would
    // end the sound on a cut (and a stretch of silence) whenever a mix came in between.
    SetPaused(true);
    // Every source's voices first: the sources outlive the device only in tests.
    for (AudioSource* source : AudioSource::All()) {
        // ReleaseVoices deletes OpenAL sources only while Current() is non-null, so currentDevice
        // must stay set until this loop is done.
        source->ReleaseVoices();
    }
    // After the voices, because OpenAL refuses to delete a buffer still attached to a source, and
    // before the context goes, because deleting buffers needs one.
    AudioClips::UnloadAll();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(context));
    alcCloseDevice(AsDevice(device));
    if (currentDevice == this) {
        currentDevice = nullptr;
    }
}

AudioDevice* AudioDevice::Current() { return currentDevice; }

void AudioDevice::Update() {
    // Must come before the sources: their roll-off is measured from the ear set here, and a later
    // call would leave them a frame behind.
    PlaceListener();
    for (AudioSource* source : AudioSource::All()) {
        source->Sync(pose);
    }
}

void AudioDevice::PlaceListener() {
    if (const AudioListener* listener = AudioListener::Main()) {
        const GameObject& object = *listener->gameObject();
        pose.position = object.Position();
        pose.forward = object.Forward();
        pose.up = object.Up();
        pose.ear = pose.position + pose.forward * listener->earDistance;
    } else {
        pose = ListenerPose{};
    }
    // The ear is not compared, since OpenAL is never given it; a change of earDistance alone still
    // reaches the sources through pose. listenerApplied forces the first upload even when the pose
    // equals the defaults.
    const bool moved = !listenerApplied || pose.position != appliedPose.position ||
                       pose.forward != appliedPose.forward || pose.up != appliedPose.up;
    if (!moved) {
        return;
    }
    alListener3f(AL_POSITION, pose.position.x, pose.position.y, pose.position.z);
    const ALfloat orientation[6] = {pose.forward.x, pose.forward.y, pose.forward.z, pose.up.x, pose.up.y, pose.up.z};
    alListenerfv(AL_ORIENTATION, orientation);
    appliedPose = pose;
    listenerApplied = true;
}

long long AudioDevice::MixedNanoseconds() const {
    if (!readClock) {
        return -1;
    }
    // Starts at -1 so that a query that writes nothing reads as "cannot tell", which callers
    // detect by a negative value.
    ALCint64SOFT clock = -1;
    reinterpret_cast<LPALCGETINTEGER64VSOFT>(readClock)(AsDevice(device), ALC_DEVICE_CLOCK_SOFT, 1, &clock);
    return clock;
}

void AudioDevice::SetPaused(bool pause) {
    if (pause == paused) {
        return;
    }
    ALCdevice* output = AsDevice(device);
    if (alcIsExtensionPresent(output, "ALC_SOFT_pause_device") != ALC_TRUE) {
        return;
    }
    using PauseFunction = void(ALC_APIENTRY*)(ALCdevice*);
    auto call = reinterpret_cast<PauseFunction>(
        alcGetProcAddress(output, pause ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
    // paused changes only when the call is really made. Without the extension it stays false, and
    // a later request to pause gets past the early return and looks again.
    if (call) {
        call(output);
        paused = pause;
    }
}

}  // namespace bw
