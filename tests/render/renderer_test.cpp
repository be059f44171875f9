#include "engine/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "tests/render/offscreen_fixture.h"

namespace bw {

namespace {

constexpr float kAspect = 160.0f / 240.0f;

// Looking along -z from z = 10 at the origin; 10 world units high.
RenderCamera FrontCamera() { return RenderCamera::Orthographic(5.0f, kAspect, 0.1f, 50.0f, {0, 0, 10}, {0, 0, 0}); }

// Light straight from the camera, no ambient: a face looking at the camera shows its own colour.
DirectionalLight HeadOnLight() {
    DirectionalLight light;
    light.direction = {0, 0, -1};
    light.ambient = glm::vec3(0.0f);
    return light;
}

RenderInstance Box(glm::vec3 position, float size, glm::vec4 color, int material = 0) {
    glm::mat4 model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(size));
    return {MeshKind::Box, material, model, color};
}

// A big plane standing upright at z, facing the camera (+z).
RenderInstance Wall(float z, glm::vec4 color) {
    glm::mat4 model = glm::translate(glm::mat4(1.0f), {0, 0, z});
    model = glm::rotate(model, glm::radians(90.0f), {1, 0, 0});
    model = glm::scale(model, glm::vec3(100.0f));
    return {MeshKind::Plane, 0, model, color};
}

bool IsRed(Rgba p) { return p.r > 200 && p.g < 40 && p.b < 40; }
bool IsBlue(Rgba p) { return p.b > 200 && p.r < 40 && p.g < 40; }

}  // namespace

using RendererTest = OffscreenTest;

TEST_F(RendererTest, ClearColourIsReadBack) {
    RenderCamera camera = FrontCamera();
    camera.clearColor = {0.2f, 0.4f, 0.6f, 1.0f};
    Render(camera, HeadOnLight(), {});

    for (auto [x, y] : {std::pair{0, 0}, {kWidth - 1, kHeight - 1}, {kWidth / 2, kHeight / 2}}) {
        Rgba p = PixelAt(x, y);
        EXPECT_NEAR(p.r, 51, 1);
        EXPECT_NEAR(p.g, 102, 1);
        EXPECT_NEAR(p.b, 153, 1);
        EXPECT_EQ(p.a, 255);
    }
}

TEST_F(RendererTest, RedBoxInFrontOfBluePlaneWhateverTheOrder) {
    const RenderInstance box = Box({0, 0, 0}, 2.0f, {1, 0, 0, 1});
    const RenderInstance wall = Wall(-5.0f, {0, 0, 1, 1});

    for (bool boxFirst : {true, false}) {
        SCOPED_TRACE(boxFirst ? "box submitted first" : "plane submitted first");
        Render(FrontCamera(), HeadOnLight(), boxFirst ? std::vector{box, wall} : std::vector{wall, box});

        EXPECT_TRUE(IsRed(PixelAt(kWidth / 2, kHeight / 2)));
        EXPECT_TRUE(IsBlue(PixelAt(2, 2)));
        EXPECT_TRUE(IsBlue(PixelAt(kWidth - 3, kHeight - 3)));
        // The box is 2 of 10 units high: 48 pixels of 240.
        EXPECT_TRUE(IsRed(PixelAt(kWidth / 2, kHeight / 2 - 22)));
        EXPECT_TRUE(IsBlue(PixelAt(kWidth / 2, kHeight / 2 - 26)));
    }
}

TEST_F(RendererTest, EachMeshAndMaterialBatchIsOneDrawCall) {
    // A 20 × 10 grid, alternating material (and colour) box by box.
    std::vector<RenderInstance> instances;
    const glm::vec4 colors[] = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 20; ++column) {
            int material = (row + column) % 2;
            glm::vec3 position(-3.2f + 0.34f * column, -4.5f + 1.0f * row, 0.0f);
            instances.push_back(Box(position, 0.2f, colors[material], material));
        }
    }
    Render(FrontCamera(), HeadOnLight(), instances);

    EXPECT_EQ(renderer->DrawCallsLastFrame(), 2);
    EXPECT_EQ(renderer->InstancesLastFrame(), 200);
    // Every box shows in its own colour where it stands, so each batch read its own instances.
    const glm::mat4 viewProjection = FrontCamera().projection * FrontCamera().view;
    int wrong = 0;
    for (const RenderInstance& instance : instances) {
        glm::vec4 clip = viewProjection * instance.model[3];
        int x = static_cast<int>((clip.x * 0.5f + 0.5f) * kWidth);
        int y = static_cast<int>((0.5f - clip.y * 0.5f) * kHeight);
        Rgba p = PixelAt(x, y);
        bool red = instance.color.r > 0.5f;
        wrong += red ? !IsRed(p) : !IsBlue(p);
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RendererTest, SteadyFramesCountOnlyTheirOwnDrawCalls) {
    std::vector<RenderInstance> instances = {Box({0, 0, 0}, 1, {1, 0, 0, 1}), Wall(-5, {0, 0, 1, 1})};
    Render(FrontCamera(), HeadOnLight(), instances);
    Render(FrontCamera(), HeadOnLight(), instances);
    EXPECT_EQ(renderer->DrawCallsLastFrame(), 2);
}

TEST_F(RendererTest, PerspectiveShowsNearThingsLargerAndHidesThingsBehindTheEye) {
    const RenderCamera camera =
        RenderCamera::Perspective(60.0f, kAspect, 0.1f, 100.0f, {0, 0, 10}, {0, 0, 0});
    auto redPixels = [&](const std::vector<RenderInstance>& instances) {
        Render(camera, HeadOnLight(), instances);
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                count += IsRed(PixelAt(x, y));
            }
        }
        return count;
    };

    int near = redPixels({Box({0, 0, 5}, 1, {1, 0, 0, 1})});
    int far = redPixels({Box({0, 0, -5}, 1, {1, 0, 0, 1})});
    int behind = redPixels({Box({0, 0, 15}, 1, {1, 0, 0, 1})});

    ASSERT_GT(far, 0);
    // The front faces are 4.5 and 14.5 from the eye: the area shrinks with the square.
    const double expected = (14.5 / 4.5) * (14.5 / 4.5);
    EXPECT_NEAR(static_cast<double>(near) / far, expected, expected * 0.15);
    EXPECT_EQ(behind, 0);
}

TEST_F(RendererTest, FacesAreLitByTheirAngleToTheLight) {
    // Straight down onto the top of a box seen from above and the side: the top takes the
    // full light, the sides only the ambient.
    DirectionalLight light;
    light.direction = {0, -1, 0};
    light.color = glm::vec3(1.0f);
    light.intensity = 0.75f;
    light.ambient = glm::vec3(0.25f);
    const RenderCamera camera =
        RenderCamera::Orthographic(2.0f, kAspect, 0.1f, 50.0f, {0, 10, 10}, {0, 0, 0});
    // A flat wide slab: its scale must not change how bright its faces are.
    glm::mat4 model = glm::scale(glm::mat4(1.0f), {2.0f, 0.5f, 2.0f});
    Render(camera, light, {{MeshKind::Box, 0, model, {1, 1, 1, 1}}});

    Rgba top = PixelAt(kWidth / 2, kHeight / 2 - 10);
    Rgba front = PixelAt(kWidth / 2, kHeight / 2 + 40);
    EXPECT_GE(top.r, 254);
    // Ambient 0.25 in linear light is about 137 in sRGB.
    EXPECT_NEAR(front.r, 137, 3);
}

TEST_F(RendererTest, PlanesAreOneSided) {
    RenderCamera fromBelow = RenderCamera::Orthographic(5.0f, kAspect, 0.1f, 50.0f, {0, -10, 0}, {0, 0, 0}, {0, 0, -1});
    fromBelow.clearColor = {0, 1, 0, 1};
    glm::mat4 model = glm::scale(glm::mat4(1.0f), glm::vec3(100.0f));
    Render(fromBelow, HeadOnLight(), {{MeshKind::Plane, 0, model, {1, 0, 0, 1}}});

    Rgba p = PixelAt(kWidth / 2, kHeight / 2);
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
}

TEST_F(RendererTest, SpecularMaterialsShowAHighlight) {
    // A plane facing the camera, lit head-on: plain Lambert gives its colour, the specular
    // material adds a white highlight on top.
    renderer->SetMaterial(7, RenderMaterial{1.0f, 8.0f});
    Render(FrontCamera(), HeadOnLight(), {Wall(0, {0.5f, 0, 0, 1})});
    Rgba matte = PixelAt(kWidth / 2, kHeight / 2);
    RenderInstance shiny = Wall(0, {0.5f, 0, 0, 1});
    shiny.material = 7;
    Render(FrontCamera(), HeadOnLight(), {shiny});
    Rgba glossy = PixelAt(kWidth / 2, kHeight / 2);

    EXPECT_NEAR(matte.r, 128, 2);
    EXPECT_EQ(matte.g, 0);
    EXPECT_GT(glossy.g, 200);
}

TEST(Mesh, TrianglesWindOutwardAndNormalsAreUnitLength) {
    for (MeshKind kind : {MeshKind::Box, MeshKind::Plane, MeshKind::Cylinder}) {
        SCOPED_TRACE(MeshKindName(kind));
        MeshData mesh = BuildMesh(kind);
        ASSERT_EQ(mesh.indices.size() % 3, 0u);
        for (size_t i = 0; i < mesh.indices.size(); i += 3) {
            const MeshVertex& a = mesh.vertices.at(mesh.indices[i]);
            const MeshVertex& b = mesh.vertices.at(mesh.indices[i + 1]);
            const MeshVertex& c = mesh.vertices.at(mesh.indices[i + 2]);
            glm::vec3 faceNormal = glm::cross(b.position - a.position, c.position - a.position);
            ASSERT_GT(glm::dot(faceNormal, a.normal + b.normal + c.normal), 0.0f) << "triangle " << i / 3;
        }
        for (const MeshVertex& vertex : mesh.vertices) {
            EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-5f);
            EXPECT_LE(glm::abs(vertex.position.x), 0.5f + 1e-6f);
            EXPECT_LE(glm::abs(vertex.position.y), 0.5f + 1e-6f);
            EXPECT_LE(glm::abs(vertex.position.z), 0.5f + 1e-6f);
        }
    }
}

}  // namespace bw
