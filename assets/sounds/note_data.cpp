/*
 * Turns songs written as json and short note strings into the bytes of a MIDI file. ReadSong
 * checks the song's settings and calls ReadTrack for each track, which lays its patterns end to
 * end by passing the beat where one ParseNotes call stops to the next as its start. Times stay in
 * beats until WriteMidi turns absolute positions into ticks; AppendTrackChunk then sorts the
 * events and writes the gaps between them. Fail reports bad notes with the track, pattern and bar
 * they stand in.
 */
#include "assets/sounds/note_data.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace bw::sounds {

namespace {

constexpr int kDrumChannel = 9;
// Every length ParseLength accepts is a whole number of ticks before the gate shortens it: 32 is
// 60 ticks, 32t is 40 and 32. is 90.
constexpr int kTicksPerBeat = 480;

// General MIDI drum keys by the names the note data uses.
const std::map<std::string, int> kDrumNames = {
    {"kick", 36},     {"stick", 37},   {"snare", 38},   {"clap", 39},    {"floortom", 41}, {"hat", 42},
    {"lowtom", 45},   {"pedalhat", 44}, {"openhat", 46}, {"midtom", 47},  {"hitom", 50},    {"crash", 49},
    {"ride", 51},     {"tamb", 54},    {"cowbell", 56}, {"shaker", 70},  {"claves", 75},   {"hiblock", 76},
    {"loblock", 77},  {"triangle", 81}, {"mutetriangle", 80},
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw std::runtime_error(where + ": " + what);
}

// "c5" -> 72, "f#4" -> 66, "bb3" -> 58; -1 when it is not a pitch.
int ParsePitch(const std::string& text) {
    // Octaves start at c, so a and b carry the highest offsets: a4 is 12 * (4 + 1) + 9 = 69.
    static const int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    if (text.size() < 2 || text[0] < 'a' || text[0] > 'g') {
        return -1;
    }
    int semitone = kSemitones[text[0] - 'a'];
    size_t at = 1;
    if (text[at] == '#') {
        ++semitone;
        ++at;
    } else if (text[at] == 'b' && at + 1 < text.size()) {
        // A b after the letter is a flat only if more text follows: bb3 is 48 + 11 - 1 = 58.
        // Accidentals may cross the octave, so cb4 is 59, the same key as b3.
        --semitone;
        ++at;
    }
    if (at >= text.size() || !std::all_of(text.begin() + static_cast<long>(at), text.end(), ::isdigit)) {
        return -1;
    }
    const int octave = std::stoi(text.substr(at));
    const int key = 12 * (octave + 1) + semitone;
    return key >= 0 && key <= 127 ? key : -1;
}

// Drum names are tried first and give plain key numbers whatever the track's channel, so kick on a
// melodic channel plays the pitch of key 36.
int ParseKey(const std::string& name, const std::string& where) {
    const auto drum = kDrumNames.find(name);
    if (drum != kDrumNames.end()) {
        return drum->second;
    }
    const int key = ParsePitch(name);
    if (key < 0) {
        Fail(where, "\"" + name + "\" is neither a pitch (c4, f#5, bb3) nor a drum name");
    }
    return key;
}

// "8" -> 0.5 beats, "4." -> 1.5, "8t" -> 1/3.
double ParseLength(const std::string& text, const std::string& where) {
    size_t used = 0;
    int denominator = 0;
    try {
        denominator = std::stoi(text, &used);
    } catch (const std::exception&) {
        Fail(where, "\"" + text + "\" is not a note length (1, 2, 4, 8, 16, 32, with . or t)");
    }
    if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8 && denominator != 16 &&
        denominator != 32) {
        Fail(where, "\"" + text + "\" is not a note length (1, 2, 4, 8, 16, 32, with . or t)");
    }
    // A beat is a quarter note. For 16. stoi stops at the dot with used at 2, so rest is the dot
    // and the result is 0.25 * 1.5 = 0.375. A longer rest, such as two dots, fails.
    double beats = 4.0 / denominator;
    const std::string rest = text.substr(used);
    if (rest == ".") {
        beats *= 1.5;
    } else if (rest == "t") {
        beats *= 2.0 / 3.0;
    } else if (!rest.empty()) {
        Fail(where, "\"" + text + "\" is not a note length (1, 2, 4, 8, 16, 32, with . or t)");
    }
    return beats;
}

int IntField(const nlohmann::json& object, const char* name, int fallback, int low, int high, const std::string& where) {
    // Indexing a const json object with a key it lacks is undefined, so presence is checked first.
    // The fallback is returned without a range check.
    if (!object.contains(name)) {
        return fallback;
    }
    if (!object[name].is_number_integer() || object[name].get<int>() < low || object[name].get<int>() > high) {
        Fail(where, std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high));
    }
    return object[name].get<int>();
}

void PutVarLength(std::vector<uint8_t>& out, uint32_t value) {
    // Seven bits go in each byte, and a set high bit means more follow. They are collected lowest
    // first and written in reverse: 480 is 3 * 128 + 96, which gives 0x83 0x60. Five bytes are
    // enough for 32 bits.
    uint8_t bytes[5];
    int count = 0;
    bytes[count++] = static_cast<uint8_t>(value & 0x7F);
    while (value >>= 7) {
        bytes[count++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
    }
    while (count > 0) {
        out.push_back(bytes[--count]);
    }
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

struct MidiEvent {
    uint32_t tick = 0;
    int order = 0;  // at one tick: settings, then note-offs, then note-ons
    std::vector<uint8_t> bytes;
};

void AppendTrackChunk(std::vector<uint8_t>& file, std::vector<MidiEvent> events, uint32_t endTick) {
    // Note-offs go before note-ons at one tick, so a key struck again just as its last note ends
    // is not silenced at once. The stable sort keeps otherwise equal events in the order they were
    // pushed.
    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const MidiEvent& event : events) {
        PutVarLength(body, event.tick - now);
        now = event.tick;
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
    }
    // When the last event lies beyond endTick the gap is 0, since the unsigned subtraction would
    // wrap.
    PutVarLength(body, endTick > now ? endTick - now : 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});  // end of track
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    PutU32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
}

// WriteMidi converts absolute beats, not gaps, so rounding errors do not add up along the song.
uint32_t ToTicks(double beats) { return static_cast<uint32_t>(std::lround(beats * kTicksPerBeat)); }

}  // namespace

std::vector<Note> ParseNotes(const std::string& text, double start, int beatsPerBar, int velocity, double gate,
                             const std::string& where, double* end) {
    std::vector<Note> notes;
    std::istringstream words(text);
    std::string word;
    double at = start;
    double barStart = start;
    int bar = 1;
    auto closeBar = [&]() {
        // Thirds of a beat do not add up exactly in binary, hence the tolerance. A beatsPerBar of
        // 0 or less turns the check off.
        if (beatsPerBar > 0 && std::abs((at - barStart) - beatsPerBar) > 1e-6) {
            std::ostringstream message;
            message << "bar " << bar << " lasts " << (at - barStart) << " beats, not " << beatsPerBar;
            Fail(where, message.str());
        }
        barStart = at;
        ++bar;
    };
    // at is the current beat. With start 0, gate 0.5 and 2 beats per bar, c4+e4/4 r/8 g4/8 puts
    // two notes of 0.5 beats at 0 and one of 0.25 at 1.5, and ends at 2: the gate shortens notes
    // but not the steps between them.
    while (words >> word) {
        if (word == "|") {
            closeBar();
            continue;
        }
        const std::string here = where + ", bar " + std::to_string(bar) + ", \"" + word + "\"";
        const size_t slash = word.find('/');
        if (slash == std::string::npos) {
            Fail(here, "a note needs a length: pitch/length, e.g. c5/8");
        }
        std::string lengthText = word.substr(slash + 1);
        int noteVelocity = velocity;
        if (const size_t atSign = lengthText.find('@'); atSign != std::string::npos) {
            try {
                noteVelocity = std::stoi(lengthText.substr(atSign + 1));
            } catch (const std::exception&) {
                noteVelocity = -1;
            }
            if (noteVelocity < 1 || noteVelocity > 127) {
                Fail(here, "the velocity after @ must be 1 to 127");
            }
            lengthText = lengthText.substr(0, atSign);
        }
        const double length = ParseLength(lengthText, here);
        const std::string pitches = word.substr(0, slash);
        if (pitches != "r") {
            std::istringstream keys(pitches);
            std::string name;
            while (std::getline(keys, name, '+')) {
                notes.push_back({at, length * gate, ParseKey(name, here), noteVelocity});
            }
        }
        at += length;
    }
    // Checks a last bar that has no closing line, but not the empty stretch after a final one. The
    // bar == 1 case sends an empty text to the check too, as a bar of 0 beats.
    if (at > barStart + 1e-6 || bar == 1) {
        closeBar();
    }
    if (end) *end = at;
    return notes;
}

Track ReadTrack(const nlohmann::json& object, int beatsPerBar) {
    Track track;
    if (!object.is_object() || !object.contains("name") || !object["name"].is_string()) {
        Fail("note data", "every track needs a \"name\"");
    }
    track.name = object["name"].get<std::string>();
    const std::string where = "track \"" + track.name + "\"";
    track.channel = IntField(object, "channel", 0, 0, 15, where);
    track.program = IntField(object, "program", 0, 0, 127, where);
    track.volume = IntField(object, "volume", 100, 0, 127, where);
    track.pan = IntField(object, "pan", 64, 0, 127, where);
    track.reverb = IntField(object, "reverb", 40, 0, 127, where);
    track.chorus = IntField(object, "chorus", 0, 0, 127, where);
    const int velocity = IntField(object, "velocity", 96, 1, 127, where);
    const double gate = object.value("gate", 1.0);
    if (gate <= 0.0 || gate > 1.0) {
        Fail(where, "\"gate\" must lie in (0, 1]");
    }
    if (object.contains("offset")) {
        track.offset = object["offset"].get<double>();
    }

    std::map<std::string, std::string> patterns;
    if (object.contains("patterns")) {
        for (const auto& [name, text] : object["patterns"].items()) {
            if (!text.is_string()) Fail(where, "pattern \"" + name + "\" must be a string of notes");
            patterns[name] = text.get<std::string>();
        }
    }
    std::vector<std::string> sequence;
    if (object.contains("notes")) {
        // Stored as a pattern of its own, replacing one of the same name, and played before
        // anything in the sequence.
        patterns["notes"] = object["notes"].get<std::string>();
        sequence.push_back("notes");
    }
    if (object.contains("sequence")) {
        for (const nlohmann::json& entry : object["sequence"]) {
            if (!entry.is_string()) Fail(where, "\"sequence\" holds pattern names");
            std::string name = entry.get<std::string>();
            int repeats = 1;
            if (const size_t star = name.find('*'); star != std::string::npos) {
                // verse*4 queues verse four times; atoi gives 0 for text that is no number, and
                // max turns that into one play.
                repeats = std::max(1, std::atoi(name.c_str() + star + 1));
                name = name.substr(0, star);
            }
            for (int i = 0; i < repeats; ++i) sequence.push_back(name);
        }
    }
    double at = track.offset;
    for (const std::string& name : sequence) {
        const auto found = patterns.find(name);
        if (found == patterns.end()) {
            Fail(where, "the sequence names pattern \"" + name + "\", which it does not define");
        }
        // at goes in by value as the start and comes back as the end, so the next pattern follows
        // directly. Only queued patterns are parsed, so errors in the others do not surface.
        const std::vector<Note> notes =
            ParseNotes(found->second, at, beatsPerBar, velocity, gate, where + ", pattern \"" + name + "\"", &at);
        track.notes.insert(track.notes.end(), notes.begin(), notes.end());
    }
    // Taken from where the last pattern stopped, so trailing rests count.
    track.length = at - track.offset;
    return track;
}

Song ReadSong(const nlohmann::json& object) {
    Song song;
    song.tempo = object.value("tempo", 120.0);
    song.beatsPerBar = object.value("beatsPerBar", 4);
    if (song.tempo < 20.0 || song.tempo > 400.0 || song.beatsPerBar < 1 || song.beatsPerBar > 16) {
        Fail("note data", "\"tempo\" must lie in 20..400 and \"beatsPerBar\" in 1..16");
    }
    for (const nlohmann::json& track : object.at("tracks")) {
        song.tracks.push_back(ReadTrack(track, song.beatsPerBar));
    }
    for (const Track& track : song.tracks) {
        song.length = std::max(song.length, track.offset + track.length);
    }
    return song;
}

std::vector<uint8_t> WriteMidi(const Song& song, int repeats, double tailSeconds) {
    const double loopBeats = song.length;
    // The tail is in seconds and must become beats: 8 beats, 2 repeats and a 1 s tail at 0.5 s per
    // beat come to 18 beats, or 8640 ticks.
    const uint32_t endTick = ToTicks(loopBeats * repeats + tailSeconds / song.SecondsPerBeat());

    std::vector<uint8_t> file{'M', 'T', 'h', 'd'};
    PutU32(file, 6);
    PutU16(file, 1);  // format 1: simultaneous tracks
    PutU16(file, static_cast<uint16_t>(song.tracks.size() + 1));
    PutU16(file, kTicksPerBeat);

    // The tempo track.
    const uint32_t microsecondsPerBeat = static_cast<uint32_t>(std::lround(song.SecondsPerBeat() * 1e6));
    std::vector<MidiEvent> tempo;
    // The tempo is a 24-bit count of microseconds, high byte first: 0.5 s per beat is 500000, or
    // 07 A1 20.
    tempo.push_back({0, 0,
                     {0xFF, 0x51, 0x03, static_cast<uint8_t>(microsecondsPerBeat >> 16),
                      static_cast<uint8_t>(microsecondsPerBeat >> 8), static_cast<uint8_t>(microsecondsPerBeat)}});
    tempo.push_back({0, 0, {0xFF, 0x58, 0x04, static_cast<uint8_t>(song.beatsPerBar), 0x02, 0x18, 0x08}});
    AppendTrackChunk(file, tempo, endTick);

    for (const Track& track : song.tracks) {
        std::vector<MidiEvent> events;
        const uint8_t channel = static_cast<uint8_t>(track.channel);
        auto control = [&](uint8_t number, int value) {
            events.push_back({0, 0, {static_cast<uint8_t>(0xB0 | channel), number, static_cast<uint8_t>(value)}});
        };
        std::vector<uint8_t> name{0xFF, 0x03, static_cast<uint8_t>(track.name.size())};
        name.insert(name.end(), track.name.begin(), track.name.end());
        events.push_back({0, 0, name});
        // The percussion channel gets no program change, so a program set on such a track has no
        // effect.
        if (channel != kDrumChannel) {
            events.push_back({0, 0, {static_cast<uint8_t>(0xC0 | channel), static_cast<uint8_t>(track.program)}});
        }
        control(7, track.volume);
        control(10, track.pan);
        control(91, track.reverb);
        control(93, track.chorus);
        for (int repeat = 0; repeat < repeats; ++repeat) {
            // Repeats are spaced by the whole song's length, not the track's, so a shorter track
            // waits in silence and stays in step.
            const double shift = loopBeats * repeat;
            for (const Note& note : track.notes) {
                const uint32_t on = ToTicks(note.start + shift);
                // A note lasts at least one tick. With off equal to on, the sort would put the
                // note-off first and nothing would stop the note.
                const uint32_t off = std::max(on + 1, ToTicks(note.start + note.length + shift));
                const uint8_t key = static_cast<uint8_t>(note.key);
                events.push_back({on, 2, {static_cast<uint8_t>(0x90 | channel), key, static_cast<uint8_t>(note.velocity)}});
                events.push_back({off, 1, {static_cast<uint8_t>(0x80 | channel), key, 0}});
            }
        }
        AppendTrackChunk(file, events, endTick);
    }
    return file;
}

}  // namespace bw::sounds
