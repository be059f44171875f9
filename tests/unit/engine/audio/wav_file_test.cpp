// The WAV reader takes the sample formats our generator, OpenAL Soft's wave writer and common
// tools write, and refuses what it cannot play with a reason.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/wav_file.h"
#include "tests/support/temp_directory.h"

namespace bw::testing {
namespace {

// WAV numbers are little-endian, so the low byte goes first, whatever the byte order of the
// machine.
void Put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Copies exactly four characters and no terminator, so a shorter tag needs its space, as in "fmt
// ".
void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + 4); }

// A WAV file of one format with the given sample bytes; extensible writes the 40-byte header.
std::vector<uint8_t> Wav(uint16_t format, int channels, int bits, const std::vector<uint8_t>& data, bool extensible) {
    std::vector<uint8_t> out;
    PutText(out, "RIFF");
    Put32(out, 0);  // the size is not checked
    PutText(out, "WAVE");
    PutText(out, "LIST");  // a chunk the reader skips
    // The stated size leaves out the padding byte. A reader that skips only 3 bytes would look for
    // the next chunk one byte too early.
    Put32(out, 3);
    out.insert(out.end(), {'a', 'b', 'c', 0});  // odd size, padded
    PutText(out, "fmt ");
    Put32(out, extensible ? 40 : 16);
    // An extensible header has this tag here, and the real sample format moves into the sub-format
    // below.
    Put16(out, extensible ? 0xFFFE : format);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, 44100);
    // Bytes per second, then bytes per frame: 16-bit stereo gives 176400 and 4.
    Put32(out, static_cast<uint32_t>(44100 * channels * bits / 8));
    Put16(out, static_cast<uint16_t>(channels * bits / 8));
    Put16(out, static_cast<uint16_t>(bits));
    if (extensible) {
        // The size of the extension that follows: 2 + 4 + 2 + 14 = 22 bytes. With the 16 basic
        // bytes and this 2-byte field that makes the 40 stated above.
        Put16(out, 22);
        Put16(out, static_cast<uint16_t>(bits));
        Put32(out, 3);  // channel mask
        Put16(out, format);
        out.insert(out.end(), 14, 0);  // the rest of the sub-format GUID
    }
    // The data chunk stays last, because tests below find its header by counting back from the end
    // of the file.
    PutText(out, "data");
    Put32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> FloatBytes(std::initializer_list<float> values) {
    std::vector<uint8_t> bytes;
    for (float value : values) {
        uint8_t raw[4];
        // Copies the float in the machine's own byte order, which matches the file format on a
        // little-endian machine.
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

// 8-bit samples are unsigned around 128, so 192 is (192 - 128) / 128 = 0.5 and 0 is -1. The wider
// integers are signed: 0x4000 / 32768 = 0.5 and 0xC000 is -0.5. At takes the frame first, then the
// channel.
TEST(WavFile, ReadsEverySampleFormatItKnowsToTheSameValues) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
    };
    // Two stereo frames: (0.5, -0.5), (0, -1) as near as each format holds them.
    const Case cases[] = {
        {"8-bit", Wav(1, 2, 8, {192, 64, 128, 0}, false)},
        {"16-bit", Wav(1, 2, 16, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x80}, false)},
        {"24-bit", Wav(1, 2, 24, {0, 0, 0x40, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0x80}, false)},
        {"32-bit", Wav(1, 2, 32, {0, 0, 0, 0x40, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0x80}, false)},
        {"float", Wav(3, 2, 32, FloatBytes({0.5f, -0.5f, 0.0f, -1.0f}), false)},
        {"extensible 16-bit", Wav(1, 2, 16, {0x00, 0x40, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x80}, true)},
        {"extensible float", Wav(3, 2, 32, FloatBytes({0.5f, -0.5f, 0.0f, -1.0f}), true)},
    };
    for (const Case& each : cases) {
        PcmSound sound;
        std::string error;
        ASSERT_TRUE(ParseWav(each.file, sound, &error)) << each.name << ": " << error;
        EXPECT_EQ(sound.sampleRate, 44100) << each.name;
        EXPECT_EQ(sound.channels, 2) << each.name;
        ASSERT_EQ(sound.Frames(), 2u) << each.name;
        EXPECT_NEAR(sound.At(0, 0), 0.5f, 1e-6f) << each.name;
        EXPECT_NEAR(sound.At(0, 1), -0.5f, 1e-6f) << each.name;
        EXPECT_NEAR(sound.At(1, 0), 0.0f, 1e-6f) << each.name;
        EXPECT_NEAR(sound.At(1, 1), -1.0f, 1e-6f) << each.name;
    }
}

TEST(WavFile, ADataChunkCutShortGivesTheWholeFramesThatAreThere) {
    // A writer killed mid-file leaves the sizes of a longer file.
    std::vector<uint8_t> file = Wav(1, 1, 16, {0x00, 0x40, 0x00, 0xC0, 0x12}, false);
    // Counting back over the 5 sample bytes and the 4-byte size field gives the offset of that
    // field's lowest byte.
    const size_t dataSize = file.size() - 5 - 4;
    file[dataSize] = 0xFF;  // the data chunk claims far more than there is
    PcmSound sound;
    ASSERT_TRUE(ParseWav(file, sound, nullptr));
    // The chunk now claims 255 bytes but 5 are there. They hold two 16-bit mono frames, and the
    // odd byte is dropped.
    EXPECT_EQ(sound.Frames(), 2u);
}

TEST(WavFile, RefusesWhatItCannotPlayWithAReason) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* reason;
    };
    // The format tag and the sample size are judged together: 16 bits are fine for PCM but not for
    // float.
    const Case cases[] = {
        {"not RIFF", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE file"},
        {"empty", {}, "not a RIFF WAVE file"},
        {"compressed", Wav(2, 1, 16, {0, 0}, false), "not PCM or float samples"},
        {"12-bit", Wav(1, 1, 12, {0, 0}, false), "an unsupported sample size"},
        {"16-bit float", Wav(3, 1, 16, {0, 0}, false), "an unsupported sample size"},
        {"no channels", Wav(1, 0, 16, {0, 0}, false), "an unsupported channel count"},
    };
    for (const Case& each : cases) {
        PcmSound sound;
        std::string error;
        EXPECT_FALSE(ParseWav(each.file, sound, &error)) << each.name;
        EXPECT_EQ(error, each.reason) << each.name;
    }
    std::vector<uint8_t> noData = Wav(1, 1, 16, {}, false);
    // Four bytes of tag and four of size; with no samples after them, the file then ends right
    // after the format chunk.
    noData.resize(noData.size() - 8);  // drop the data chunk's header
    std::string error;
    PcmSound sound;
    EXPECT_FALSE(ParseWav(noData, sound, &error));
    EXPECT_EQ(error, "no data chunk");
}

TEST(WavFile, WritesSixteenBitPcmThatReadsBackClipped) {
    TempDirectory folder;
    PcmSound written;
    written.sampleRate = 22050;
    written.channels = 2;
    // The last two lie outside -1 to 1 and must be clipped to 1 and -1, not wrapped around. One
    // 16-bit step is about 0.00003, well within the tolerance of the comparisons below.
    written.samples = {0.25f, -0.25f, 1.5f, -3.0f};
    const auto file = folder.Path() / "round.wav";
    ASSERT_TRUE(WriteWavFile(file, written, nullptr));
    PcmSound read;
    ASSERT_TRUE(ReadWavFile(file, read, nullptr));
    EXPECT_EQ(read.sampleRate, 22050);
    EXPECT_EQ(read.channels, 2);
    ASSERT_EQ(read.samples.size(), 4u);
    EXPECT_NEAR(read.samples[0], 0.25f, 1e-4f);
    EXPECT_NEAR(read.samples[1], -0.25f, 1e-4f);
    EXPECT_NEAR(read.samples[2], 1.0f, 1e-4f);
    EXPECT_NEAR(read.samples[3], -1.0f, 1e-4f);
    // Four samples in two channels are two frames, so the length counts frames, not samples.
    EXPECT_NEAR(read.Seconds(), 2.0 / 22050.0, 1e-9);
}

}  // namespace
}  // namespace bw::testing
