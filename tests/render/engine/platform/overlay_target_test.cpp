#include <set>
#include <tuple>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "tests/render/offscreen_fixture.h"

namespace bw {

namespace {

using Colour = std::tuple<int, int, int>;

// A box turned 30 degrees about the view axis: slanted edges, which a multisampled picture
// shows as mixes of the box and what is behind it.
glm::mat4 SlantedBox(glm::vec3 at, float size) {
    return glm::scale(glm::rotate(glm::translate(glm::mat4(1.0f), at), glm::radians(30.0f), {0, 0, 1}), glm::vec3(size));
}

}  // namespace

using OverlayTargetTest = OffscreenTest;

// The scene is multisampled; what is drawn over it on the overlay target (the interface) is
// rasterized one sample a pixel into the same picture, so its edges are hard; the next frame
// multisamples again.
TEST_F(OverlayTargetTest, OverlaysHaveSingleSampledEdgesOverAMultisampledScene) {
    DirectionalLight light;
    light.direction = {0, 0, -1};
    RenderCamera camera = RenderCamera::Orthographic(5.0f, static_cast<float>(kWidth) / kHeight, 0.1f, 50.0f, {0, 0, 10}, {0, 0, 0});
    glm::mat4 wall = glm::translate(glm::mat4(1.0f), {0, 0, -5});
    wall = glm::scale(glm::rotate(wall, glm::radians(90.0f), {1, 0, 0}), glm::vec3(100.0f));
    // The scene's box in the upper half of the view, the overlay's in the lower half.
    const std::vector<RenderInstance> scene{{MeshKind::Box, 0, SlantedBox({0, 2.2f, 0}, 2.0f), {0.9f, 0.3f, 0.2f, 1}},
                                            {MeshKind::Plane, 0, wall, {0.2f, 0.4f, 0.9f, 1}}};
    const std::vector<RenderInstance> overlay{{MeshKind::Box, 0, SlantedBox({0, -2.2f, 5}, 2.0f), {0.1f, 0.8f, 0.3f, 1}}};

    // The colours seen in the rows of one half of the picture, and how many pixels hold
    // neither of the two flat colours there.
    const auto mixes = [&](int firstRow, int lastRow) {
        const Rgba corner = PixelAt(1, firstRow);
        const Rgba middle = PixelAt(kWidth / 2, (firstRow + lastRow) / 2);
        const std::set<Colour> flat{{corner.r, corner.g, corner.b}, {middle.r, middle.g, middle.b}};
        EXPECT_EQ(flat.size(), 2u) << "the box lies in the middle of its half";
        int count = 0;
        for (int y = firstRow; y <= lastRow; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgba p = PixelAt(x, y);
                count += flat.count({p.r, p.g, p.b}) == 0;
            }
        }
        return count;
    };

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        window->BindFrameTarget();
        renderer->BeginFrame(kWidth, kHeight);
        renderer->Draw(camera, light, scene);
        window->BindOverlayTarget();
        camera.clear = false;
        renderer->Draw(camera, light, overlay);
        camera.clear = true;
        window->ReadPixels(pixels);

        EXPECT_GT(mixes(0, kHeight / 2 - 8), 0) << "the scene's edges are multisampled";
        EXPECT_EQ(mixes(kHeight / 2 + 8, kHeight - 1), 0) << "the overlay's edges are not";
    }
}

}  // namespace bw
