#include "engine/render/renderer.h"

#include <cmath>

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

TEST_F(RendererTest, RoundAndSlopedMeshesShowTheirSilhouettes) {
    // Each shape 4 units large, seen head-on; its area on screen against the area of its
    // outline (the wedge from the side, where it is a right triangle).
    struct Case {
        MeshKind mesh;
        float yawDegrees;
        double outlineArea;  // in units of the mesh's bounding square
    };
    const Case cases[] = {
        {MeshKind::Sphere, 0.0f, M_PI / 4.0},
        {MeshKind::Capsule, 0.0f, 0.5 + M_PI / 8.0},  // a 1 × 0.5 middle and two half-ellipse ends
        {MeshKind::Cone, 0.0f, 0.5},
        {MeshKind::Wedge, 90.0f, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MeshKindName(c.mesh));
        glm::mat4 model = glm::rotate(glm::mat4(1.0f), glm::radians(c.yawDegrees), {0, 1, 0});
        model = glm::scale(model, glm::vec3(4.0f));
        Render(FrontCamera(), HeadOnLight(), {{c.mesh, 0, model, {1, 0, 0, 1}}});
        int covered = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                covered += PixelAt(x, y).r > 30;
            }
        }
        const double square = (4.0 * kHeight / 10.0) * (4.0 * kHeight / 10.0);
        EXPECT_NEAR(covered / square, c.outlineArea, c.outlineArea * 0.06);
        // Facing the light, the middle is lit fully like any face turned to the light.
        EXPECT_TRUE(IsRed(PixelAt(kWidth / 2, kHeight / 2 + (c.mesh == MeshKind::Wedge ? 20 : 0))));
    }
}

TEST_F(RendererTest, FlatInstancesAndOtherLayersAreSkipped) {
    RenderInstance onParticles = Box({0, 0, 0}, 2.0f, {1, 0, 0, 1});
    onParticles.layer = kLayerParticleEffect;
    RenderInstance squashed = Box({0, 0, 0}, 2.0f, {1, 0, 0, 1});
    squashed.model = glm::scale(squashed.model, {1.0f, 0.0f, 1.0f});
    RenderInstance visible = Box({0, 0, 0}, 2.0f, {0, 0, 1, 1});

    auto renderMasked = [&](const std::vector<RenderInstance>& instances, uint32_t mask) {
        renderer->BeginFrame(kWidth, kHeight);
        renderer->Draw(FrontCamera(), HeadOnLight(), instances, mask);
        window->ReadPixels(pixels);
    };
    renderMasked({onParticles, squashed}, LayerMask(kLayerDefault));
    EXPECT_EQ(renderer->InstancesLastFrame(), 0);
    EXPECT_EQ(PixelAt(kWidth / 2, kHeight / 2).r, 0);

    renderMasked({onParticles, visible}, LayerMask(kLayerParticleEffect));
    EXPECT_EQ(renderer->InstancesLastFrame(), 1);
    EXPECT_TRUE(IsRed(PixelAt(kWidth / 2, kHeight / 2)));
}

TEST_F(RendererTest, TexturesPatternTheSurfaceAndTheirOffsetWraps) {
    // A white wall across the whole view: each texture makes its pixels differ from the plain
    // wall; an offset of part of a tile moves the pattern, a whole tile brings it back.
    auto image = [&](TextureKind texture, glm::vec2 offset) {
        RenderInstance wall = Wall(0.0f, {1, 1, 1, 1});
        wall.texture = texture;
        wall.textureOffset = offset;
        Render(FrontCamera(), HeadOnLight(), {wall});
        return pixels;
    };
    auto difference = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        long sum = 0;
        for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
        return static_cast<double>(sum) / static_cast<double>(a.size());
    };
    const std::vector<uint8_t> plain = image(TextureKind::None, {0, 0});
    for (TextureKind kind : {TextureKind::Stripes, TextureKind::Lanes, TextureKind::Checker, TextureKind::Planks,
                             TextureKind::Grass}) {
        SCOPED_TRACE(TextureKindName(kind));
        EXPECT_EQ(TextureKindFromName(TextureKindName(kind)), kind);
        const std::vector<uint8_t> still = image(kind, {0, 0});
        EXPECT_GT(difference(still, plain), 5.0);
        EXPECT_GT(difference(image(kind, {0.5f, 0.25f}), still), 2.0);
        EXPECT_LT(difference(image(kind, {1.0f, 1.0f}), still), 0.5);
    }
    EXPECT_EQ(TextureKindFromName("tartan"), TextureKind::None);
}

TEST_F(RendererTest, LanesAreDarkAsphaltWithWhiteMarks) {
    RenderInstance road = Wall(0.0f, {1, 1, 1, 1});
    // 12 long along x, 6 wide (shown upright along y).
    road.model = glm::scale(glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {1, 0, 0}), {12.0f, 1.0f, 6.0f});
    road.texture = TextureKind::Lanes;
    Render(FrontCamera(), HeadOnLight(), {road});
    int dark = 0;
    int white = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = PixelAt(x, y);
            dark += p.r < 90 && p.g < 90 && p.b < 90;
            white += p.r > 200 && p.g > 200 && p.b > 200;
        }
    }
    const int roadPixels = kWidth * (6 * kHeight / 10);
    EXPECT_GT(dark, roadPixels * 8 / 10);
    EXPECT_GT(white, roadPixels / 50);
}

TEST_F(RendererTest, SkyIsBehindEverythingAndBluerUpward) {
    // A level perspective view: the horizon at the middle row, the zenith colour rising above.
    RenderCamera camera = RenderCamera::Perspective(90.0f, kAspect, 0.1f, 100.0f, {0, 0, 0}, {0, 0, -1});
    camera.drawSky = true;
    camera.skyHorizon = {0.9f, 0.9f, 0.9f, 1.0f};
    camera.skyZenith = {0.2f, 0.4f, 0.9f, 1.0f};
    Render(camera, HeadOnLight(), {Box({0, -2, -10}, 2.0f, {1, 0, 0, 1})});

    const Rgba top = PixelAt(kWidth / 2, 0);
    const Rgba aboveHorizon = PixelAt(kWidth / 2, kHeight / 2 - 20);
    const Rgba belowHorizon = PixelAt(10, kHeight - 10);
    EXPECT_LT(top.r, aboveHorizon.r - 20);
    EXPECT_GT(top.b, 200);
    EXPECT_NEAR(belowHorizon.r, 230, 3);
    EXPECT_NEAR(belowHorizon.b, 230, 3);
    // The box stands in front of the sky and shows its own colour.
    EXPECT_TRUE(IsRed(PixelAt(kWidth / 2, kHeight / 2 + 24)));
    EXPECT_EQ(renderer->DrawCallsLastFrame(), 2);
}

TEST_F(RendererTest, TheSkyIsLeftOutOnlyWhereAPlaneCoversTheWholeView) {
    // Ground 100 wide under a camera looking down at it: nothing of the sky or the clear colour
    // would show. Tilted up to the horizon, the sky shows above the ground again.
    const RenderInstance ground{MeshKind::Plane, 0, glm::scale(glm::mat4(1.0f), glm::vec3(100.0f)), {0, 1, 0, 1}};
    struct Case {
        const char* view;
        glm::vec3 target;
        int drawCalls;
    };
    const Case cases[] = {{"down at the ground", {0, 0, -2}, 1}, {"at the horizon", {0, 5, -10}, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        RenderCamera camera = RenderCamera::Perspective(60.0f, kAspect, 0.1f, 200.0f, {0, 5, 0}, c.target);
        camera.drawSky = true;
        camera.clearColor = {1, 0, 1, 1};
        Render(camera, HeadOnLight(), {ground});
        EXPECT_EQ(renderer->DrawCallsLastFrame(), c.drawCalls);
        int magenta = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgba p = PixelAt(x, y);
                magenta += p.r > 200 && p.g < 50 && p.b > 200;
            }
        }
        EXPECT_EQ(magenta, 0);
    }
}

TEST_F(RendererTest, FogFadesFarThingsTowardTheHorizon) {
    RenderCamera camera = FrontCamera();
    camera.skyHorizon = {1, 1, 1, 1};
    camera.fogStart = 12.0f;
    camera.fogEnd = 32.0f;
    camera.fogAmount = 0.5f;
    // Two black boxes: one before the fog starts, one deep in it.
    Render(camera, HeadOnLight(), {Box({-2, 0, 0}, 1.0f, {0, 0, 0, 1}), Box({2, 0, -20}, 1.0f, {0, 0, 0, 1})});
    const glm::mat4 viewProjection = camera.projection * camera.view;
    auto pixelOf = [&](glm::vec3 world) {
        const glm::vec4 clip = viewProjection * glm::vec4(world, 1.0f);
        return PixelAt(static_cast<int>((clip.x * 0.5f + 0.5f) * kWidth), static_cast<int>((0.5f - clip.y * 0.5f) * kHeight));
    };
    EXPECT_EQ(pixelOf({-2, 0, 0}).r, 0);
    // The far box's front face is 29.5 from the eye: 17.5 / 20 into the fog, × 0.5 of white.
    const double linear = 17.5 / 20.0 * 0.5;
    EXPECT_NEAR(pixelOf({2, 0, -20}).r, 255.0 * std::pow(linear, 1.0 / 2.2), 6.0);
}

TEST_F(RendererTest, UpFacingSurfacesTakeMoreAmbientThanDownFacingOnes) {
    // No sun on them: the top and bottom of a box lit from the side, seen from above and below.
    DirectionalLight light;
    light.direction = {1, 0, 0};
    light.ambient = glm::vec3(0.3f);
    light.hemisphere = glm::vec3(0.2f);
    const RenderInstance box = Box({0, 0, 0}, 4.0f, {1, 1, 1, 1});
    Render(RenderCamera::Orthographic(5.0f, kAspect, 0.1f, 50.0f, {0, 10, 0}, {0, 0, 0}, {0, 0, -1}), light, {box});
    const int top = PixelAt(kWidth / 2, kHeight / 2).r;
    Render(RenderCamera::Orthographic(5.0f, kAspect, 0.1f, 50.0f, {0, -10, 0}, {0, 0, 0}, {0, 0, 1}), light, {box});
    const int bottom = PixelAt(kWidth / 2, kHeight / 2).r;
    EXPECT_NEAR(top, 255.0 * std::pow(0.3 * 1.2, 1.0 / 2.2), 3.0);
    EXPECT_NEAR(bottom, 255.0 * std::pow(0.3 * 0.8, 1.0 / 2.2), 3.0);
}

TEST_F(RendererTest, WaterShimmersAsTimePassesAndMatteDoesNot) {
    renderer->SetMaterial(8, RenderMaterial{0.45f, 48.0f, 1.0f});
    const RenderCamera camera = RenderCamera::Orthographic(5.0f, kAspect, 0.1f, 50.0f, {0, 10, 8}, {0, 0, 0});
    auto frameAt = [&](float seconds, int material) {
        RenderInstance surface{MeshKind::Plane, material, glm::scale(glm::mat4(1.0f), glm::vec3(40.0f)), {0.23f, 0.65f, 0.79f, 1}};
        renderer->SetTime(seconds);
        Render(camera, HeadOnLight(), {surface});
        return pixels;
    };
    auto changed = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int count = 0;
        for (size_t i = 0; i < a.size(); i += 4) count += std::abs(int(a[i + 2]) - int(b[i + 2])) > 2;
        return count;
    };
    EXPECT_GT(changed(frameAt(0.0f, 8), frameAt(1.5f, 8)), kWidth * kHeight / 10);
    EXPECT_EQ(changed(frameAt(0.0f, 0), frameAt(1.5f, 0)), 0);
    renderer->SetTime(0.0f);
}

TEST_F(RendererTest, AWaterPlaneMostlyOutOfViewLooksAsWhenDrawnWhole) {
    // A plane alone in its batch leaves out the cells of its grid outside the view; a second,
    // identical plane in the batch (hidden by the first: it is drawn after it at the same depth)
    // makes it draw the whole grid. The pictures must not differ by a pixel: no cell the view
    // shows a corner of may be lost. Views: down on it turned, and a low perspective to the horizon.
    renderer->SetMaterial(8, RenderMaterial{0.45f, 48.0f, 1.0f});
    glm::mat4 model = glm::rotate(glm::mat4(1.0f), glm::radians(20.0f), {0, 1, 0});
    model = glm::scale(model, {250.0f, 1.0f, 180.0f});
    const RenderInstance water{MeshKind::Plane, 8, model, {0.23f, 0.65f, 0.79f, 1}};
    const RenderCamera views[] = {
        RenderCamera::Orthographic(6.0f, kAspect, 0.1f, 80.0f, {31, 20, 17}, {30, 0, 0}),
        RenderCamera::Perspective(60.0f, kAspect, 0.1f, 300.0f, {-40, 3, 60}, {-30, 0, 0}),
    };
    renderer->SetTime(0.7f);
    for (const RenderCamera& camera : views) {
        SCOPED_TRACE(camera.IsOrthographic() ? "orthographic" : "perspective");
        Render(camera, HeadOnLight(), {water, water});
        const std::vector<uint8_t> whole = pixels;
        Render(camera, HeadOnLight(), {water});
        EXPECT_TRUE(pixels == whole);
    }
    renderer->SetTime(0.0f);
}

TEST(Mesh, EveryShapeAndLevelIsClosedWindsOutwardAndFitsTheUnitCube) {
    // The volume a closed, outward-wound mesh encloses (the divergence theorem) catches missing,
    // doubled and inside-out faces alike.
    struct Case {
        MeshKind mesh;
        double volume;  // of the exact shape; -1: not closed (the plane)
        bool smooth;    // normals follow the round surface
    };
    const Case cases[] = {
        {MeshKind::Box, 1.0, false},
        {MeshKind::Plane, -1.0, false},
        {MeshKind::Cylinder, M_PI / 4.0, false},
        {MeshKind::Sphere, M_PI / 6.0, true},
        {MeshKind::Capsule, M_PI / 8.0 + M_PI / 12.0, true},  // 0.5 of cylinder and an ellipsoid 0.5 × 0.25
        {MeshKind::Cone, M_PI / 12.0, false},
        {MeshKind::Wedge, 0.5, false},
    };
    static_assert(std::size(cases) == kMeshKindCount);
    for (const Case& c : cases) {
        for (MeshDetail detail : {MeshDetail::Full, MeshDetail::Low, MeshDetail::Tiny, MeshDetail::Speck}) {
            SCOPED_TRACE(testing::Message() << MeshKindName(c.mesh) << " detail " << static_cast<int>(detail));
            const MeshData mesh = BuildMesh(c.mesh, detail);
            ASSERT_EQ(mesh.indices.size() % 3, 0u);
            EXPECT_LE(mesh.indices.size(), 1500u) << "modest triangle counts";
            double volume = 0.0;
            for (size_t i = 0; i < mesh.indices.size(); i += 3) {
                const MeshVertex& a = mesh.vertices.at(mesh.indices[i]);
                const MeshVertex& b = mesh.vertices.at(mesh.indices[i + 1]);
                const MeshVertex& d = mesh.vertices.at(mesh.indices[i + 2]);
                const glm::vec3 faceNormal = glm::cross(b.position - a.position, d.position - a.position);
                ASSERT_GT(glm::dot(faceNormal, a.normal + b.normal + d.normal), 0.0f) << "triangle " << i / 3;
                volume += glm::dot(a.position, glm::cross(b.position, d.position)) / 6.0;
            }
            if (c.volume > 0) {
                // The lower levels are coarser polygons of the same shape.
                const double tolerance = detail == MeshDetail::Full  ? 0.05
                                         : detail == MeshDetail::Low ? 0.15
                                         : detail == MeshDetail::Tiny ? 0.4
                                                                      : 0.6;
                EXPECT_NEAR(volume, c.volume, c.volume * tolerance);
            }
            for (const MeshVertex& vertex : mesh.vertices) {
                EXPECT_NEAR(glm::length(vertex.normal), 1.0f, 1e-5f);
                EXPECT_LE(glm::abs(vertex.position.x), 0.5f + 1e-6f);
                EXPECT_LE(glm::abs(vertex.position.y), 0.5f + 1e-6f);
                EXPECT_LE(glm::abs(vertex.position.z), 0.5f + 1e-6f);
            }
            if (c.smooth) {
                // Seen from above, a round surface's normal points straight away from the axis.
                for (const MeshVertex& vertex : mesh.vertices) {
                    const glm::vec2 outward(vertex.position.x, vertex.position.z);
                    const glm::vec2 normal(vertex.normal.x, vertex.normal.z);
                    if (glm::length(outward) > 0.1f) {
                        EXPECT_GT(glm::dot(glm::normalize(outward), glm::normalize(normal)), 0.999f);
                    }
                }
            }
        }
        // Only round shapes have lower levels, each with fewer triangles than the one above.
        const size_t full = BuildMesh(c.mesh, MeshDetail::Full).indices.size();
        const size_t low = BuildMesh(c.mesh, MeshDetail::Low).indices.size();
        const size_t tiny = BuildMesh(c.mesh, MeshDetail::Tiny).indices.size();
        const size_t speck = BuildMesh(c.mesh, MeshDetail::Speck).indices.size();
        if (HasDetailLevels(c.mesh)) {
            EXPECT_LT(low, full);
            EXPECT_LT(tiny, low);
            EXPECT_LE(speck, tiny);
        } else {
            EXPECT_EQ(low, full);
            EXPECT_EQ(tiny, full);
            EXPECT_EQ(speck, full);
        }
        if (c.mesh == MeshKind::Sphere) {
            EXPECT_LE(speck * 2, tiny) << "a speck of a sphere is a few triangles";
        }
    }
}

}  // namespace bw
