// Particles on screen: where an effect is the picture lights up, a camera whose mask leaves out
// the effect's layer draws nothing, and the soft round sprites compose premultiplied over a
// transparent target. The gathering (layer filter, order, colours) is checked without GL.

#include <memory>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/gl_framebuffer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/particle_renderer.h"
#include "tests/render/offscreen_fixture.h"

namespace bw {

namespace {

constexpr float kAspect = 160.0f / 240.0f;
constexpr uint32_t kParticleLayerOnly = LayerMask(kLayerParticleEffect);

// Looking along -z from z = 10 at the origin; 10 world units high, so 24 pixels a unit.
RenderCamera FrontCamera() { return RenderCamera::Orthographic(5.0f, kAspect, 0.1f, 50.0f, {0, 0, 10}, {0, 0, 0}); }

// count motionless particles of one colour and diameter at position, on layer.
ParticleEffect* StillEffect(glm::vec3 position, int layer, int count, float size, glm::vec4 color,
                            bool additive = false) {
    GameObject* object = GameObject::Create("Effect");
    object->layer = layer;
    object->SetLocalPosition(position);
    auto* effect = object->AddComponent<ParticleEffect>();
    effect->emissionRate = 0.0f;
    effect->startSpeed = ParticleRange::Constant(0.0f);
    effect->startSize = ParticleRange::Constant(size);
    effect->startLifetime = ParticleRange::Constant(10.0f);
    effect->startColor = color;
    effect->additive = additive;
    effect->Emit(count);
    return effect;
}

bool IsDark(Rgba p) { return p.r < 10 && p.g < 10 && p.b < 10; }

}  // namespace

class ParticleRenderTest : public OffscreenTest {
protected:
    static void SetUpTestSuite() {
        OffscreenTest::SetUpTestSuite();
        if (window != nullptr) {
            particles = new ParticleRenderer();
            if (!particles->Init(&createError)) {
                delete particles;
                particles = nullptr;
            }
        }
    }

    static void TearDownTestSuite() {
        delete particles;
        particles = nullptr;
        OffscreenTest::TearDownTestSuite();
    }

    void SetUp() override {
        OffscreenTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_NE(particles, nullptr) << createError;
        SceneManager::Reset();
        Time::Advance(0.0f);  // a new frame for the draw-call count
    }

    void TearDown() override { SceneManager::Reset(); }

    // Clears the bound target to clearColor, draws the particles and reads the picture back.
    void DrawParticles(const RenderCamera& camera, uint32_t mask, glm::vec4 clearColor = {0, 0, 0, 1}) {
        glViewport(0, 0, kWidth, kHeight);
        glDepthMask(GL_TRUE);
        glClearColor(clearColor.r, clearColor.g, clearColor.b, clearColor.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        particles->Draw(camera, mask, kAspect);
        window->ReadPixels(pixels);
    }

    static inline ParticleRenderer* particles = nullptr;
};

TEST_F(ParticleRenderTest, APlayingEffectLightsThePixelsWhereItIs) {
    // Two units right of the centre: pixel column 80 + 48.
    StillEffect({2, 0, 0}, kLayerParticleEffect, 20, 2.0f, {1.0f, 0.8f, 0.3f, 1.0f});
    DrawParticles(FrontCamera(), kParticleLayerOnly);

    const Rgba centre = PixelAt(128, 120);
    EXPECT_GT(centre.r, 200);
    EXPECT_GT(centre.g, 150);
    for (auto [x, y] : {std::pair{80, 120}, {32, 120}, {128, 60}, {128, 180}, {2, 2}}) {
        EXPECT_TRUE(IsDark(PixelAt(x, y))) << x << ", " << y;
    }
    EXPECT_EQ(particles->DrawCallsLastFrame(), 1);
    EXPECT_EQ(particles->ParticlesLastDraw(), 20);
}

TEST_F(ParticleRenderTest, ACameraDrawsOnlyEffectsOnTheLayersOfItsMask) {
    const struct {
        int layer;
        uint32_t mask;
        bool drawn;
    } cases[] = {
        {kLayerParticleEffect, kParticleLayerOnly, true},
        {kLayerParticleEffect, kEverythingMask, true},
        {kLayerParticleEffect, kEverythingMask & ~kParticleLayerOnly, false},
        {kLayerDefault, kParticleLayerOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "layer " << c.layer << " mask " << std::hex << c.mask);
        SceneManager::Reset();
        Time::Advance(0.0f);
        StillEffect({0, 0, 0}, c.layer, 10, 3.0f, {1, 1, 1, 1});
        DrawParticles(FrontCamera(), c.mask);

        int lit = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                lit += IsDark(PixelAt(x, y)) ? 0 : 1;
            }
        }
        EXPECT_EQ(lit > 0, c.drawn) << lit << " lit pixels";
        EXPECT_EQ(particles->DrawCallsLastFrame(), c.drawn ? 1 : 0);
    }
}

TEST_F(ParticleRenderTest, SpritesAreSoftDiscsPremultipliedOverATransparentTarget) {
    GlFramebuffer target;
    std::string error;
    ASSERT_TRUE(target.Create(kWidth, kHeight, 1, &error)) << error;
    target.Bind();

    // One half-transparent red particle 4 units (96 pixels) across at the centre, and an
    // additive white one at the top.
    StillEffect({0, 0, 0}, kLayerParticleEffect, 1, 4.0f, {1.0f, 0.0f, 0.0f, 0.5f});
    StillEffect({0, 3.5f, 0}, kLayerParticleEffect, 1, 1.0f, {1.0f, 1.0f, 1.0f, 1.0f}, true);
    DrawParticles(FrontCamera(), kParticleLayerOnly, {0, 0, 0, 0});
    target.ReadPixels(pixels);
    window->BindFrameTarget();

    const Rgba middle = PixelAt(80, 120);
    EXPECT_NEAR(middle.a, 128, 3);
    EXPECT_NEAR(middle.r, middle.a, 3) << "red times alpha";
    EXPECT_EQ(middle.g, 0);

    // Softer towards the rim, nothing past it: the quad's corner stays empty.
    const Rgba nearRim = PixelAt(80 + 38, 120);
    EXPECT_GT(nearRim.a, 0);
    EXPECT_LT(nearRim.a, middle.a - 20);
    const Rgba corner = PixelAt(80 + 44, 120 - 44);
    EXPECT_EQ(corner.a, 0);
    EXPECT_EQ(corner.r, 0);

    // Additive light: colour with no coverage.
    const Rgba spark = PixelAt(80, 120 - 84);
    EXPECT_GT(spark.r, 200);
    EXPECT_EQ(spark.a, 0);
}

TEST_F(ParticleRenderTest, ParticlesBehindTheDepthAlreadyDrawnAreHidden) {
    StillEffect({0, 0, 0}, kLayerParticleEffect, 5, 3.0f, {1, 1, 1, 1});
    // Depth cleared to the near plane: everything is behind what is "already there".
    glClearDepth(0.0);
    DrawParticles(FrontCamera(), kParticleLayerOnly);
    glClearDepth(1.0);
    EXPECT_TRUE(IsDark(PixelAt(80, 120)));
}

// ---- gathering, no GL -----------------------------------------------------------------------

TEST(ParticleGather, KeepsTheMasksLayersFarthestFirstWithPremultipliedColours) {
    SceneManager::Reset();
    StillEffect({0, 0, -4}, kLayerParticleEffect, 1, 1.0f, {1.0f, 0.5f, 0.0f, 0.5f});
    StillEffect({0, 0, 2}, kLayerParticleEffect, 1, 1.0f, {1, 1, 1, 1}, true);
    StillEffect({0, 0, -1}, kLayerParticleEffect, 1, 1.0f, {0, 0, 1, 1});
    StillEffect({0, 0, 0}, kLayerDefault, 1, 1.0f, {0, 1, 0, 1});

    std::vector<ParticleQuad> quads;
    GatherParticleQuads(FrontCamera(), kParticleLayerOnly, quads);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].centerAndSize, glm::vec4(0, 0, -4, 1));
    EXPECT_EQ(quads[0].color, glm::vec4(0.5f, 0.25f, 0.0f, 0.5f));
    EXPECT_EQ(quads[1].centerAndSize.z, -1.0f);
    EXPECT_EQ(quads[2].centerAndSize.z, 2.0f);
    EXPECT_EQ(quads[2].color, glm::vec4(1, 1, 1, 0)) << "additive: no coverage";
    SceneManager::Reset();
}

}  // namespace bw
