// bw_soundgen: makes the game's music and clips at build time (assets/sounds/CMakeLists.txt
// runs it). The music and the tonal clips are note data rendered by FluidSynth with the General
// MIDI sound font; the construction loops and the whoosh are synthesized here.
//
//   bw_soundgen music <music.json> <music.mid>                 the tune three times over
//   bw_soundgen loop <music.json> <rendered.wav> <music.wav>   its middle time: a seamless loop
//   bw_soundgen clips-midi <clips.json> <clips.mid>            every tonal clip in its own slot
//   bw_soundgen clips-cut <clips.json> <rendered.wav> <dir>    each slot cut into <dir>/<name>.wav
//   bw_soundgen synth <name> <out.wav>                         weld, asphalt, concrete or wof

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "assets/sounds/clip_synthesis.h"
#include "assets/sounds/note_data.h"
#include "engine/audio/wav_file.h"

namespace {

using bw::PcmSound;
using namespace bw::sounds;

constexpr int kSampleRate = 44100;
// The rendered tune: three times in a row, so the middle one has the reverb of the one before
// at its start and is cut exactly where the next begins.
constexpr int kMusicRepeats = 3;
constexpr float kMusicPeak = 0.9f;
// Quieter than this below a clip's peak is silence to trim.
constexpr float kClipSilenceDb = 50.0f;

nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error("cannot open " + file.string());
    }
    try {
        return nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

PcmSound ReadWav(const std::filesystem::path& file) {
    PcmSound sound;
    std::string error;
    if (!bw::ReadWavFile(file, sound, &error)) {
        throw std::runtime_error(file.string() + ": " + error);
    }
    return sound;
}

void WriteWav(const std::filesystem::path& file, const PcmSound& sound) {
    std::string error;
    if (!bw::WriteWavFile(file, sound, &error)) {
        throw std::runtime_error(file.string() + ": " + error);
    }
    std::printf("%s: %.3f s, %d channel(s)\n", file.filename().string().c_str(), sound.Seconds(), sound.channels);
}

// The clips of clips.json as one song: clip i's tracks start at slot i.
Song ClipsSong(const nlohmann::json& clips, double* slotBeats) {
    Song song;
    song.tempo = clips.value("tempo", 120.0);
    song.beatsPerBar = 0;
    *slotBeats = clips.value("slotSeconds", 4.0) / song.SecondsPerBeat();
    int slot = 0;
    for (const nlohmann::json& clip : clips.at("clips")) {
        for (nlohmann::json track : clip.at("tracks")) {
            track["name"] = clip.at("name").get<std::string>() + "/" + track.value("name", "");
            track["offset"] = slot * *slotBeats;
            song.tracks.push_back(ReadTrack(track, 0));
        }
        ++slot;
    }
    song.length = slot * *slotBeats;
    return song;
}

void Music(const std::filesystem::path& notes, const std::filesystem::path& midi) {
    const Song song = ReadSong(ReadJson(notes));
    WriteBytes(midi, WriteMidi(song, kMusicRepeats, 2.0));
    std::printf("%s: %zu tracks, %.1f s a time\n", midi.filename().string().c_str(), song.tracks.size(),
                song.length * song.SecondsPerBeat());
}

void Loop(const std::filesystem::path& notes, const std::filesystem::path& rendered, const std::filesystem::path& out) {
    const Song song = ReadSong(ReadJson(notes));
    const PcmSound whole = ReadWav(rendered);
    const auto frames = static_cast<size_t>(std::llround(song.length * song.SecondsPerBeat() * whole.sampleRate));
    if (whole.Frames() < 2 * frames) {
        throw std::runtime_error(rendered.string() + " is shorter than two times through the tune");
    }
    PcmSound loop = Cut(whole, frames, frames);
    NormalizePeak(loop, kMusicPeak);
    WriteWav(out, loop);
}

void ClipsMidi(const std::filesystem::path& notes, const std::filesystem::path& midi) {
    double slotBeats = 0.0;
    const Song song = ClipsSong(ReadJson(notes), &slotBeats);
    WriteBytes(midi, WriteMidi(song, 1, 0.5));
}

void ClipsCut(const std::filesystem::path& notes, const std::filesystem::path& rendered, const std::filesystem::path& dir) {
    const nlohmann::json clips = ReadJson(notes);
    double slotBeats = 0.0;
    const Song song = ClipsSong(clips, &slotBeats);
    const PcmSound whole = ReadWav(rendered);
    const auto slotFrames = static_cast<size_t>(std::llround(slotBeats * song.SecondsPerBeat() * whole.sampleRate));
    size_t slot = 0;
    for (const nlohmann::json& clip : clips.at("clips")) {
        PcmSound sound = MixToMono(Cut(whole, slot * slotFrames, slotFrames));
        TrimSilence(sound, kClipSilenceDb, 0.001);
        // A bell rings on long after the interface has moved on: "seconds" ends it sooner.
        const double longest = clip.value("seconds", 0.0);
        if (longest > 0.0 && sound.Seconds() > longest) {
            sound = Cut(sound, 0, static_cast<size_t>(longest * sound.sampleRate));
            FadeOut(sound, std::min(0.25, longest / 3));
        } else {
            FadeOut(sound, 0.015);
        }
        NormalizePeak(sound, clip.value("peak", 0.8f));
        WriteWav(dir / (clip.at("name").get<std::string>() + ".wav"), sound);
        ++slot;
    }
}

void Synth(const std::string& name, const std::filesystem::path& out) { WriteWav(out, SynthesizeClip(name, kSampleRate)); }

int Usage() {
    std::fprintf(stderr,
                 "usage: bw_soundgen music <music.json> <music.mid>\n"
                 "       bw_soundgen loop <music.json> <rendered.wav> <music.wav>\n"
                 "       bw_soundgen clips-midi <clips.json> <clips.mid>\n"
                 "       bw_soundgen clips-cut <clips.json> <rendered.wav> <dir>\n"
                 "       bw_soundgen synth <weld|asphalt|concrete|wof> <out.wav>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && args[0] == "music") {
            Music(args[1], args[2]);
        } else if (args.size() == 4 && args[0] == "loop") {
            Loop(args[1], args[2], args[3]);
        } else if (args.size() == 3 && args[0] == "clips-midi") {
            ClipsMidi(args[1], args[2]);
        } else if (args.size() == 4 && args[0] == "clips-cut") {
            ClipsCut(args[1], args[2], args[3]);
        } else if (args.size() == 3 && args[0] == "synth") {
            Synth(args[1], args[2]);
        } else {
            return Usage();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bw_soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
