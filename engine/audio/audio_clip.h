#pragma once
// AudioClip: one sound by name ("weld", "music"), decoded once from <sound directory>/<name>.wav
// into a buffer of the open audio device and kept there until the device closes. With no
// device (headless runs) a clip is only its name: nothing is read or decoded.
//
//   AudioClip* weld = AudioClips::Get("weld");   // never null; the same clip every time
//   source->clip = weld;
//
// Scene files name clips: "clip": "weld". A file that is missing or unreadable makes a silent
// clip and one error line in the log.

#include <string>
#include <string_view>

namespace bw {

class FieldVisitor;

class AudioClip {
public:
    explicit AudioClip(std::string clipName) : name(std::move(clipName)) {}

    const std::string& Name() const { return name; }
    // Seconds, frames, channels of the decoded sound; 0 until it is loaded.
    float Length() const { return length; }
    int Channels() const { return channels; }
    bool IsLoaded() const { return buffer != 0; }

    // The device's buffer, decoding the file on first use while a device is open; 0 when there
    // is no device or the file cannot be read (then it is not tried again until the device
    // closes).
    unsigned Buffer();

private:
    friend class AudioClips;
    void Unload();

    std::string name;
    unsigned buffer = 0;
    bool failed = false;
    float length = 0.0f;
    int channels = 0;
};

class AudioClips {
public:
    // The clip of that name, made on first use and loaded at once while a device is open. The
    // pointer stays valid for the whole run.
    static AudioClip* Get(std::string_view name);
    // Clip names are file names without extension: letters, digits, '_' and '-'.
    static bool IsValidName(std::string_view name);
    // The device closes: every buffer goes (clips load again from the next device).
    static void UnloadAll();
};

// A clip field: the clip's name in scene files, or null for none.
void ClipField(FieldVisitor& visitor, const char* name, AudioClip*& clip);

}  // namespace bw
