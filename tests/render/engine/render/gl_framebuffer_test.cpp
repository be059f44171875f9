/*
 * Checks that a multisampled picture can be resolved only where the interface does not hide it.
 * The first test looks at the geometry alone: the rectangles left around a set of covers must hold
 * each uncovered pixel once. The second does it on a real framebuffer, comparing a resolve around
 * one cover with a full resolve of the same scene. The cover is handed over through Presentation,
 * which keeps it between calls, so the test sets it before each resolve and empties it afterwards.
 */
#include "engine/render/gl_framebuffer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/presentation.h"
#include "tests/render/offscreen_fixture.h"

namespace bw {

namespace {

// Every pixel of a width × height screen, once per rect that holds it.
std::vector<int> CountPerPixel(int width, int height, const std::vector<glm::ivec4>& rects) {
    // Rects are x, y, width, height. Parts outside the screen are ignored, and a zero or negative
    // size adds nothing because its loops never run.
    std::vector<int> counts(static_cast<size_t>(width * height), 0);
    for (const glm::ivec4& rect : rects) {
        for (int y = rect.y; y < rect.y + rect.w; ++y) {
            for (int x = rect.x; x < rect.x + rect.z; ++x) {
                if (x >= 0 && x < width && y >= 0 && y < height) {
                    ++counts[static_cast<size_t>(y * width + x)];
                }
            }
        }
    }
    return counts;
}

}  // namespace

// mostRects is an upper limit, not an exact count. The middle panel needs 4: full-width bands
// below and above it, and a strip 5 wide on either side. The overlapping covers need just 3, since
// between y 5 and 12 they fill the whole width together.
TEST(UncoveredRects, TileWhatTheCoversLeaveExactlyOnce) {
    constexpr int kScreenWidth = 40;
    constexpr int kScreenHeight = 30;
    struct Case {
        const char* name;
        std::vector<glm::ivec4> cover;
        size_t mostRects;
    };
    const Case cases[] = {
        {"no cover", {}, 1},
        {"a band at the bottom", {{0, 0, 40, 8}}, 1},
        {"a panel in the middle", {{5, 10, 30, 10}}, 4},
        {"overlapping covers", {{0, 0, 25, 12}, {15, 5, 25, 12}}, 6},
        {"covers past the screen's edges", {{-10, -10, 20, 20}, {30, 25, 50, 50}}, 4},
        {"everything", {{0, 0, 40, 30}}, 0},
        {"empty and inside-out rects", {{5, 5, 0, 10}, {8, 8, -3, 4}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<glm::ivec4> rects{{1, 2, 3, 4}};  // what was there is replaced
        UncoveredRects(kScreenWidth, kScreenHeight, c.cover, rects);
        EXPECT_LE(rects.size(), c.mostRects) << "equal neighbouring bands merge";
        const std::vector<int> covered = CountPerPixel(kScreenWidth, kScreenHeight, c.cover);
        const std::vector<int> uncovered = CountPerPixel(kScreenWidth, kScreenHeight, rects);
        for (size_t i = 0; i < covered.size(); ++i) {
            // Comparing with exactly 1 catches both gaps and rectangles that overlap each other.
            ASSERT_EQ(uncovered[i], covered[i] > 0 ? 0 : 1) << "pixel " << i % kScreenWidth << ", " << i / kScreenWidth;
        }
        for (const glm::ivec4& rect : rects) {
            EXPECT_GT(rect.z, 0);
            EXPECT_GT(rect.w, 0);
        }
    }
}

using GlFramebufferTest = OffscreenTest;

TEST_F(GlFramebufferTest, TheResolveLeavesWhatTheInterfaceCoversAndMatchesAWholeResolveElsewhere) {
    GlFramebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(kWidth, kHeight, 4, &error)) << error;
    // Without samples there are no mixed edge pixels, and the comparison would show nothing.
    if (target.Samples() == 0) {
        GTEST_SKIP() << "no multisampling here";
    }

    // A box turned 30 degrees about the view axis over a wall: slanted edges, so resolved
    // pixels along them are mixes of samples.
    DirectionalLight light;
    light.direction = {0, 0, -1};
    const RenderCamera camera = RenderCamera::Orthographic(5.0f, static_cast<float>(kWidth) / kHeight, 0.1f, 50.0f,
                                                           {0, 0, 10}, {0, 0, 0});
    glm::mat4 box = glm::rotate(glm::mat4(1.0f), glm::radians(30.0f), {0, 0, 1});
    box = glm::scale(box, glm::vec3(4.0f));
    // The plane is turned to face the camera and scaled far past the view, so it fills the picture
    // behind the box.
    glm::mat4 wall = glm::translate(glm::mat4(1.0f), {0, 0, -5});
    wall = glm::scale(glm::rotate(wall, glm::radians(90.0f), {1, 0, 0}), glm::vec3(100.0f));
    const std::vector<RenderInstance> scene{{MeshKind::Box, 0, box, {0.9f, 0.3f, 0.2f, 1}},
                                            {MeshKind::Plane, 0, wall, {0.2f, 0.4f, 0.9f, 1}}};
    target.Bind();
    renderer->BeginFrame(kWidth, kHeight);
    renderer->Draw(camera, light, scene);
    std::vector<uint8_t> whole;
    // The reference is read before the single-sampled copy is painted over below.
    target.ReadPixels(whole);  // resolved in full by the driver

    // Paint the single-sampled copy magenta, then resolve around a cover across the box's edge.
    Presentation::SetInterfaceCover({});
    // With no cover set this resolves the whole picture and leaves the copy bound, so the clear
    // paints the copy and not the multisampled scene.
    target.BindResolved();
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const glm::ivec4 cover{60, 100, 50, 40};  // x, y from the bottom-left, width, height
    Presentation::SetInterfaceCover({cover});
    // Resolves the untouched scene a second time, now around the cover. Magenta is not a colour of
    // the scene, so where it remains nothing was written.
    target.BindResolved();
    // The cover is shared state and would otherwise still apply to later resolves.
    Presentation::SetInterfaceCover({});
    std::vector<uint8_t> around;
    target.ReadResolvedPixels(around);
    window->BindFrameTarget();

    ASSERT_EQ(around.size(), whole.size());
    const auto at = [&](int x, int row) { return &whole[(static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)) * 4]; };
    // The box is centred in the view and the wall shows in the corner, so these two pixels give
    // the flat colours.
    const uint8_t* boxColour = at(kWidth / 2, kHeight / 2);
    const uint8_t* wallColour = at(2, 2);
    int mixed = 0;
    for (int row = 0; row < kHeight; ++row) {
        // Rows are read top first, while the cover counts y from the bottom: row 0 is y kHeight -
        // 1.
        const int y = kHeight - 1 - row;
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = (static_cast<size_t>(row) * kWidth + static_cast<size_t>(x)) * 4;
            const bool covered = x >= cover.x && x < cover.x + cover.z && y >= cover.y && y < cover.y + cover.w;
            if (covered) {
                ASSERT_TRUE(around[i] == 255 && around[i + 1] == 0 && around[i + 2] == 255) << x << ", " << y;
            } else {
                ASSERT_TRUE(std::equal(&around[i], &around[i] + 4, &whole[i])) << x << ", " << y;
                // Counts compared pixels that match neither flat colour. If there were none, the
                // equality above would have held without testing a single blended edge.
                mixed += !std::equal(boxColour, boxColour + 3, &whole[i]) && !std::equal(wallColour, wallColour + 3, &whole[i]);
            }
        }
    }
    EXPECT_GT(mixed, 0) << "edge pixels mixing the box and the wall were compared";
}

}  // namespace bw
