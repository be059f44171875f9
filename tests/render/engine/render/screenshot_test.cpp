/*
 * Checks PNG writing from two sides: small hand-made images go through WritePng and are read back,
 * and a lit scene is drawn offscreen, judged by counting coloured pixels, then saved. Pixels
 * travel as packed RGBA bytes, four per pixel, top row first. The scene test needs the window
 * before the renderer and a bound frame target before drawing; without an offscreen context it
 * skips rather than fails.
 */
#include "engine/render/screenshot.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#include <gtest/gtest.h>

#include "engine/platform/window.h"
#include "engine/render/renderer.h"

namespace bw {

namespace {

std::filesystem::path TempFile(const std::string& name) {
    return std::filesystem::path(::testing::TempDir()) / name;
}

// Each of the three upper bytes is widened to 32 bits before its shift, so a top byte of 128 or
// more cannot run into the sign bit of an int. Bytes 0, 0, 0, 3 give 3.
uint32_t BigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

}  // namespace

TEST(Screenshot, WritesAPngWithTheSizeAndPixels) {
    // 3 × 2: top row red, green, blue; bottom row white, black, half-transparent grey.
    const std::vector<uint8_t> rgba = {
        255, 0, 0, 255,     0, 255, 0, 255, 0, 0, 255, 255,
        255, 255, 255, 255, 0, 0, 0, 255,   128, 128, 128, 128,
    };
    const std::filesystem::path path = TempFile("three_by_two.png");
    std::string error;
    ASSERT_TRUE(WritePng(path, 3, 2, rgba, &error)) << error;

    std::ifstream file(path, std::ios::binary);
    // 24 bytes reach just past the image size: an 8-byte signature, a 4-byte chunk length, the
    // chunk type at 12, the width at 16 and the height at 20.
    unsigned char header[24] = {};
    file.read(reinterpret_cast<char*>(header), sizeof(header));
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(std::memcmp(header, signature, 8), 0);
    EXPECT_EQ(std::memcmp(header + 12, "IHDR", 4), 0);
    EXPECT_EQ(BigEndian32(header + 16), 3u);
    EXPECT_EQ(BigEndian32(header + 20), 2u);

    int width = 0;
    int height = 0;
    int channels = 0;
    // Asking for 4 channels makes the decoded buffer 3 * 2 * 4 = 24 bytes, the length compared
    // below. The grey pixel would come back as about 64 if its colour were multiplied by its alpha
    // on the way.
    unsigned char* decoded = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + rgba.size()), rgba);
    stbi_image_free(decoded);
}

TEST(Screenshot, RefusesWrongSizesAndUnwritablePaths) {
    struct Case {
        const char* name;
        std::filesystem::path path;
        int width;
        int height;
        // Length of the buffer handed over, kept apart from the size so that the two can disagree:
        // 4 x 4 needs 64 bytes, and the first case gives 63.
        size_t bytes;
    };
    const Case cases[] = {
        {"too few pixels", TempFile("short.png"), 4, 4, 4 * 4 * 4 - 1},
        {"empty image", TempFile("empty.png"), 0, 4, 0},
        {"missing directory", TempFile("no/such/dir/x.png"), 1, 1, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WritePng(c.path, c.width, c.height, std::vector<uint8_t>(c.bytes, 0), &error));
        EXPECT_NE(error.find(c.path.filename().string()), std::string::npos) << error;
    }
}

// Renders the test site at the portrait default size and keeps it as a PNG: in
// $BW_SAMPLE_PNG when set, else in the test's temporary directory.
TEST(SampleScene, IsLitAndShowsTheTeamColours) {
    WindowOptions options;
    options.mode = WindowMode::Offscreen;
    std::string error;
    std::unique_ptr<Window> window = Window::Create(options, &error);
    if (!window) {
        GTEST_SKIP() << "no offscreen GL context can be created: " << error;
    }
    Renderer renderer;
    ASSERT_TRUE(renderer.Init(&error)) << error;
    const glm::ivec2 size = window->DrawableSize();

    RenderTestScene scene = MakeRenderTestScene(static_cast<float>(size.x) / static_cast<float>(size.y));
    for (const auto& [id, material] : scene.materials) {
        renderer.SetMaterial(id, material);
    }
    window->BindFrameTarget();
    renderer.BeginFrame(size.x, size.y);
    renderer.Draw(scene.camera, scene.light, scene.instances);
    std::vector<uint8_t> pixels = window->ReadPixels();
    // The pixels are already copied out, and the window still exists, so the GL context outlives
    // the renderer's use of it.
    renderer.Shutdown();

    // Nothing is black, and each team colour shows somewhere.
    int dark = 0;
    int reds = 0;
    int blues = 0;
    int yellows = 0;
    for (size_t i = 0; i < pixels.size(); i += 4) {
        int r = pixels[i];
        int g = pixels[i + 1];
        int b = pixels[i + 2];
        dark += r + g + b < 60;
        // No pixel counts for two teams: blue needs b above 150 where red and yellow need it below
        // 100 and 90, and red needs g below 110 where yellow needs it above 150.
        reds += r > 150 && g < 110 && b < 100;
        blues += b > 150 && r < 110 && g > 80 && g < 160;
        yellows += r > 180 && g > 150 && b < 90;
    }
    EXPECT_EQ(dark, 0);
    EXPECT_GT(reds, 500);
    EXPECT_GT(blues, 500);
    EXPECT_GT(yellows, 500);

    const char* wanted = std::getenv("BW_SAMPLE_PNG");
    std::filesystem::path path = wanted ? std::filesystem::path(wanted) : TempFile("sample.png");
    EXPECT_TRUE(WritePng(path, size.x, size.y, pixels, &error)) << error;
}

}  // namespace bw
