/*
 * Turns WAV bytes into interleaved float samples and writes such samples back out. ReadWavFile
 * loads the whole file into memory and hands it to ParseWav, which walks the chunks to find the
 * format and the data, then checks what it found, and only after that touches the caller's sound,
 * so a rejected file leaves it as it was. WriteWavFile builds the complete file in memory before
 * it opens the target.
 */
#include "engine/audio/wav_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace bw {

namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Says that the real format code sits in the sub-format field; ParseWav swaps that code in before
// it checks the format.
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;

// Built byte by byte, so neither the alignment of the address nor the byte order of the machine
// matters: 44 AC 00 00 gives 44100. The caller must know that four bytes are there.
uint32_t ReadU32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

uint16_t ReadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

// The result is false in every case, so a caller can report and return in one statement; error may
// be null.
bool Fail(std::string* error, const char* reason) {
    if (error) *error = reason;
    return false;
}

float DecodeSample(const uint8_t* at, int bits, bool isFloat) {
    if (isFloat) {
        float value = 0.0f;
        // Copied rather than read through a float pointer, because a sample can start at any byte
        // address.
        std::memcpy(&value, at, sizeof value);
        // The finite test has to come first, as clamp would let a NaN through. NaN and infinities
        // become silence.
        return std::isfinite(value) ? std::clamp(value, -1.0f, 1.0f) : 0.0f;
    }
    switch (bits) {
        // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
        // about 0.992.
        case 8: return (static_cast<float>(at[0]) - 128.0f) / 128.0f;
        case 16: return static_cast<float>(static_cast<int16_t>(ReadU16(at))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down extends the
            // sign: FF FF FF becomes 0xFFFFFF00, which is -256, and then -1.
            const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(at[0]) << 8 |
                                                       static_cast<uint32_t>(at[1]) << 16 |
                                                       static_cast<uint32_t>(at[2]) << 24) >> 8;
            return static_cast<float>(value) / 8388608.0f;
        }
        // Reached for 32-bit integers only, since ParseWav rejects other sizes before decoding.
        default: return static_cast<float>(static_cast<int32_t>(ReadU32(at))) / 2147483648.0f;
    }
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

bool ParseWav(std::span<const uint8_t> bytes, PcmSound& sound, std::string* error) {
    // The length test comes first so that the comparisons stay inside the buffer. The size stored
    // in the RIFF header is not consulted; the span's own length sets the limit.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return Fail(error, "not a RIFF WAVE file");
    }
    uint16_t format = 0;
    int channels = 0;
    int sampleRate = 0;
    int bits = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    // Chunks: a four-letter id, a size, the body padded to an even length.
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = ReadU32(chunk + 4);
        // Cannot wrap below zero, because the loop condition has made sure of the eight header
        // bytes.
        const size_t available = bytes.size() - at - 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // The fields read below end at byte 16 of the body, so a shorter chunk would send the
            // reads into whatever follows it.
            if (size < 16 || size > available) {
                return Fail(error, "the format chunk is cut short");
            }
            format = ReadU16(chunk + 8);
            channels = ReadU16(chunk + 10);
            // A rate too large for int turns negative here and is turned down by the range check
            // after the walk.
            sampleRate = static_cast<int>(ReadU32(chunk + 12));
            bits = ReadU16(chunk + 22);
            if (format == kFormatExtensible) {
                if (size < 40) {
                    return Fail(error, "the extensible format chunk is cut short");
                }
                format = ReadU16(chunk + 32);  // the first two bytes of the sub-format GUID
            }
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            // Only the position is kept. Decoding waits until the walk is over, so the format
            // chunk may also come after the data; if a chunk is repeated, the last one counts.
            data = chunk + 8;
            // A writer that stopped early may leave the size too large: take what is there.
            dataSize = std::min(size, available);
        }
        // With a size that runs past the end there is no next header to find. A cut-off data chunk
        // has already been recorded by now.
        if (size > available) {
            break;
        }
        // An odd body is followed by a pad byte: size 5 moves on by 8 + 5 + 1 = 14. If the final
        // pad is missing, the position lands one past the end and the loop condition stops the
        // walk.
        at += 8 + size + (size & 1);
    }

    if (format == 0) {
        return Fail(error, "no format chunk");
    }
    if (format != kFormatPcm && format != kFormatFloat) {
        return Fail(error, "not PCM or float samples");
    }
    const bool isFloat = format == kFormatFloat;
    const bool knownBits = isFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    if (!knownBits) {
        return Fail(error, "an unsupported sample size");
    }
    if (channels < 1 || channels > kMaxChannels) {
        return Fail(error, "an unsupported channel count");
    }
    if (sampleRate < 1000 || sampleRate > 384000) {
        return Fail(error, "an unsupported sample rate");
    }
    if (!data) {
        return Fail(error, "no data chunk");
    }

    // Not zero, thanks to the checks on bits and channels. The division drops an incomplete last
    // frame: 10 bytes of 16-bit stereo, at 4 bytes a frame, give 2 frames and 4 samples.
    const size_t frameBytes = static_cast<size_t>(bits / 8) * static_cast<size_t>(channels);
    const size_t frames = dataSize / frameBytes;
    sound.sampleRate = sampleRate;
    sound.channels = channels;
    sound.samples.resize(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < sound.samples.size(); ++i) {
        sound.samples[i] = DecodeSample(data + i * static_cast<size_t>(bits / 8), bits, isFloat);
    }
    return true;
}

bool ReadWavFile(const std::filesystem::path& file, PcmSound& sound, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Fail(error, "cannot open the file");
    }
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseWav(bytes, sound, error);
}

bool WriteWavFile(const std::filesystem::path& file, const PcmSound& sound, std::string* error) {
    if (sound.channels < 1 || sound.channels > kMaxChannels || sound.sampleRate <= 0) {
        return Fail(error, "a sound without channels or sample rate");
    }
    const uint32_t dataBytes = static_cast<uint32_t>(sound.samples.size() * 2);
    std::vector<uint8_t> out;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // chunk's id and size.
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own id and size field, hence 44 - 8 = 36 plus the samples.
    PutU32(out, 36 + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, kFormatPcm);
    PutU16(out, static_cast<uint16_t>(sound.channels));
    PutU32(out, static_cast<uint32_t>(sound.sampleRate));
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutU32(out, static_cast<uint32_t>(sound.sampleRate * sound.channels * 2));
    PutU16(out, static_cast<uint16_t>(sound.channels * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    // Two bytes a sample make this even, so no pad byte has to follow the data.
    PutU32(out, dataBytes);
    for (float sample : sound.samples) {
        // Without the clamp, a sample beyond full scale would wrap round to the opposite sign in
        // the 16-bit cast. Since the reader divides by 32768, a written 1.0 comes back as
        // 32767/32768.
        const float clipped = std::clamp(sample, -1.0f, 1.0f);
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767.0f))));
    }

    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Also catches a file that could not be opened, because the write leaves such a stream in its
    // failed state.
    if (!stream) {
        return Fail(error, "cannot write the file");
    }
    return true;
}

}  // namespace bw
