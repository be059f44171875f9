#pragma once
// Note data: the music and the tonal clips written as text, and their MIDI form for FluidSynth.
//
// A track plays patterns in sequence; a pattern is bars of notes separated by "|", and every bar
// must add up to the song's bar exactly (a wrong note length is an error naming the track,
// pattern and bar). A note is pitches, a length and an optional velocity:
//
//   c5/8        C in octave 5 (middle C is c4), an eighth
//   f#4/4.      F sharp, a dotted quarter;   bb3/2   B flat, a half
//   c4+e4+g4/4  a chord;   r/4   a rest;   e5/8t   an eighth of a triplet
//   kick+hat/8@90   drums by name (see kDrumNames in note_data.cpp), velocity 90 (1..127)
//
// The JSON of a song:
//   {"tempo": 120, "beatsPerBar": 4,
//    "tracks": [{"name": "melody", "program": 13, "channel": 0, "volume": 100, "pan": 54,
//                "reverb": 40, "chorus": 0, "velocity": 96, "gate": 0.9,
//                "patterns": {"A1": "e5/8 g5/8 c6/4 ... | ..."}, "sequence": ["A1", "B*2"]}]}
// "channel" 9 is the drum kit; "gate" shortens each note to that share of its length.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace bw::sounds {

struct Note {
    double start = 0.0;   // beats from the song's start
    double length = 0.0;  // beats
    int key = 60;
    int velocity = 96;
};

struct Track {
    std::string name;
    int program = 0;
    int channel = 0;
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int chorus = 0;
    double offset = 0.0;  // beats: where its notes start in the song (clips share one file)
    std::vector<Note> notes;
    double length = 0.0;  // beats
};

struct Song {
    double tempo = 120.0;  // quarter notes a minute
    int beatsPerBar = 4;
    std::vector<Track> tracks;
    double length = 0.0;   // beats, the longest track

    double SecondsPerBeat() const { return 60.0 / tempo; }
};

// One track of a song document; throws std::runtime_error naming the track, pattern and bar.
Track ReadTrack(const nlohmann::json& track, int beatsPerBar);
// The whole song; its tracks must all be as long as each other.
Song ReadSong(const nlohmann::json& song);
// Notes of one pattern text, starting at beat `start`; *end (when given) is where it ends.
// beatsPerBar 0 checks no bars (the clips are no whole bars).
std::vector<Note> ParseNotes(const std::string& text, double start, int beatsPerBar, int velocity, double gate,
                             const std::string& where, double* end = nullptr);

// A standard MIDI file (format 1, one track per instrument) of the song played `repeats` times
// in a row, ending `tailSeconds` after the last repeat so reverb can ring out.
std::vector<uint8_t> WriteMidi(const Song& song, int repeats, double tailSeconds);

}  // namespace bw::sounds
