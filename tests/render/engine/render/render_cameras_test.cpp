// The engine's cameras: each draws the layers of its culling mask, in depth order, to the
// screen or into its render texture.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/platform/window.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_components.h"
#include "engine/render/render_texture.h"
#include "engine/runtime/engine.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_raw_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_renderer.h"

namespace bw {
namespace {

// Runs a whole offscreen engine and checks what its cameras leave in the pixels of the screen and
// of render textures. A test builds cameras, boxes, sparks and sometimes a canvas, renders a
// frame, then projects a world point through a camera to find the pixel that must show it. Both
// the engine and the last screen picture live in the fixture, so a check on the screen speaks of
// the most recent RenderScreen call. Counters on the engine and the texture tell how a picture was
// made where the pixels alone cannot.
constexpr int kWidth = 160;
constexpr int kHeight = 240;

// Ints, so that four picture bytes fill it in a braced list without narrowing, and a failed check
// prints a number rather than a character.
struct Pixel {
    int r, g, b, a;
};

// Goes through the component's own Reflect, the same method that later writes the fields out, so
// reading and writing are tested against one description of the fields.
void ReadFields(Component& component, const nlohmann::json& fields) {
    JsonFieldReader reader(fields, JsonFieldReader::Pass::Values);
    component.Reflect(reader);
}

// The margins leave room for rounding and slight shading. Alpha is not looked at, so a transparent
// pixel counts too if its colour matches.
bool IsRed(Pixel p) { return p.r > 200 && p.g < 60 && p.b < 60; }
bool IsBlue(Pixel p) { return p.b > 200 && p.r < 60 && p.g < 60; }

// Each test gets a fresh engine. Scene objects are made after SetUp and need no cleanup in the
// tests themselves.
class EngineCameras : public ::testing::Test {
protected:
    void SetUp() override {
        EngineOptions options;
        options.mode = EngineMode::Offscreen;
        options.width = kWidth;
        options.height = kHeight;
        options.memoryStore = true;
        options.seed = 3;
        // Frames are drawn when a test asks for one, which keeps the draw-call and framesDrawn
        // counts exact.
        options.renderEveryFrame = false;
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            // TearDown still runs after a skip, so the engine is dropped here to keep Shutdown
            // from being called on one that never initialised.
            engine.reset();
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
    }

    // Looking along -z from z = 10, 10 units high; the sun straight from behind it.
    Camera* MakeCamera(const char* name, uint32_t mask, float depth) {
        GameObject* object = GameObject::Create(name);
        object->SetLocalPosition({0, 0, 10});
        object->SetLocalEulerAngles({0, 180, 0});
        auto* camera = object->AddComponent<Camera>();
        // Half the height of the view: 10 units over 240 pixels is 24 pixels a unit, and 160
        // pixels of width show x from about -3.33 to 3.33.
        camera->orthographicSize = 5.0f;
        camera->cullingMask = mask;
        camera->depth = depth;
        // Without a sky, the empty background is plain black, neither red nor blue, and adds no
        // draw call to the counts.
        camera->sky = false;
        camera->clearColor = {0, 0, 0, 1};
        return camera;
    }

    // Scaled by 2, the box reaches one unit from its position on each side. Tests therefore sample
    // its front face at position.z + 1: a box at z = 0 is checked at z = 1.
    GameObject* MakeBox(const char* name, glm::vec3 position, glm::vec4 color, int layer) {
        GameObject* object = GameObject::Create(name);
        object->SetLocalPosition(position);
        object->SetLocalScale(glm::vec3(2.0f));
        object->layer = layer;
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->color = color;
        return object;
    }

    // Still particles that move with their object, seen only by a particle camera.
    ParticleEffect* MakeStillSparks(glm::vec3 position, float size, glm::vec4 color, int count) {
        GameObject* object = GameObject::Create("Sparks");
        object->layer = kLayerParticleEffect;
        object->SetLocalPosition(position);
        auto* effect = object->AddComponent<ParticleEffect>();
        // Particles already emitted follow the object, so a test can move the whole picture with
        // SetLocalPosition instead of emitting again.
        effect->worldSpace = false;
        effect->emissionRate = 0.0f;
        effect->startSpeed = ParticleRange::Constant(0.0f);
        effect->startSize = ParticleRange::Constant(size);
        // Long enough that none of them expires during the few frames of a test; only Clear
        // removes them.
        effect->startLifetime = ParticleRange::Constant(100.0f);
        effect->startColor = color;
        effect->Emit(count);
        return effect;
    }

    void MakeSun() {
        GameObject* sun = GameObject::Create("Sun");
        sun->SetLocalEulerAngles({0, 180, 0});  // shining along -z, onto the boxes' fronts
        // With no ambient, a box's colour on screen comes from the sun alone, at full strength on
        // the front faces.
        sun->AddComponent<Light>()->ambient = glm::vec3(0.0f);
    }

    // Returns nothing because ASSERT_TRUE needs a void function. The picture replaces the one from
    // the previous call.
    void RenderScreen() {
        ASSERT_TRUE(engine->RenderFrame(true));
        engine->GetWindow()->ReadPixels(screen);
    }

    // The screen pixel where the world point shows through the camera.
    Pixel ScreenPixel(const Camera& camera, glm::vec3 world) const {
        const glm::vec3 at = camera.WorldToScreenPoint(world, {kWidth, kHeight});
        // Screen points count y from the bottom while picture rows start at the top, hence the
        // flip. World (-2, 0, 1) lands at x = 80 - 48 = 32, y = 120, which is row 119.
        return PixelIn(screen, kWidth, static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y));
    }

    // Four bytes a pixel, rows from the top with no padding. The caller must keep x and y inside
    // the picture, since the offset is not checked.
    static Pixel PixelIn(const std::vector<uint8_t>& rgba, int width, int x, int y) {
        const size_t offset = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
        return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
    }

    std::unique_ptr<Engine> engine;
    std::vector<uint8_t> screen;
};

TEST_F(EngineCameras, ACameraDrawsOnlyTheLayersOfItsMask) {
    MakeSun();
    Camera* camera = MakeCamera("Main Camera", LayerMask(kLayerDefault), 0.0f);
    MakeBox("Scenery", {-2, 0, 0}, {1, 0, 0, 1}, kLayerDefault);
    MakeBox("Effect", {2, 0, 0}, {0, 0, 1, 1}, kLayerParticleEffect);

    RenderScreen();
    EXPECT_TRUE(IsRed(ScreenPixel(*camera, {-2, 0, 1})));
    EXPECT_FALSE(IsBlue(ScreenPixel(*camera, {2, 0, 1})));
    // One box passes the mask, so one draw call: the other was left out before drawing, not merely
    // covered up.
    EXPECT_EQ(engine->DrawCallsLastFrame(), 1);

    // The mask is changed on the living camera, so the next frame must pick up the new value.
    camera->cullingMask = LayerMask(kLayerParticleEffect);
    RenderScreen();
    EXPECT_FALSE(IsRed(ScreenPixel(*camera, {-2, 0, 1})));
    EXPECT_TRUE(IsBlue(ScreenPixel(*camera, {2, 0, 1})));
}

TEST_F(EngineCameras, ACameraWithATargetTextureDrawsIntoItAndNotOnTheScreen) {
    MakeSun();
    Camera* screenCamera = MakeCamera("Main Camera", LayerMask(kLayerDefault), 0.0f);
    Camera* effectCamera = MakeCamera("Effect Camera", LayerMask(kLayerParticleEffect), 1.0f);
    effectCamera->clearColor = {0, 0, 0, 0};
    auto texture = RenderTexture::Create(80, 120, 24);
    effectCamera->targetTexture = texture;
    MakeBox("Scenery", {-2, 0, 0}, {1, 0, 0, 1}, kLayerDefault);
    MakeBox("Effect", {0, 3, 0}, {0, 0, 1, 1}, kLayerParticleEffect);
    // The camera that draws to a texture is not taken as the main one, although its depth is
    // higher.
    EXPECT_EQ(Camera::Main(), screenCamera);

    RenderScreen();
    int blueOnScreen = 0;
    for (size_t i = 0; i < screen.size(); i += 4) {
        blueOnScreen += IsBlue({screen[i], screen[i + 1], screen[i + 2], screen[i + 3]});
    }
    EXPECT_EQ(blueOnScreen, 0);
    EXPECT_TRUE(IsRed(ScreenPixel(*screenCamera, {-2, 0, 1})));
    // One frame so far. The loop below draws two more, and the count of 3 after it shows that
    // Resize does not start it again.
    EXPECT_EQ(texture->framesDrawn, 1);

    // In the texture: the blue box where the camera sees it, transparent around it, and no red.
    for (glm::ivec2 size : {glm::ivec2{80, 120}, glm::ivec2{40, 60}}) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        // The first pass keeps the size and the second halves it. Both keep the 2:3 shape, so the
        // box stays in view: at 80x120 its centre is 12 * 3 = 36 pixels above the middle, at 40x60
        // it is 18.
        texture->Resize(size.x, size.y);
        RenderScreen();
        const std::vector<uint8_t> image = texture->ReadPixels();
        ASSERT_EQ(image.size(), static_cast<size_t>(size.x * size.y * 4));
        const glm::vec3 at = effectCamera->WorldToScreenPoint({0, 3, 1}, size);
        EXPECT_TRUE(IsBlue(PixelIn(image, size.x, static_cast<int>(at.x), size.y - 1 - static_cast<int>(at.y))));
        // The bottom left corner is far from the box, so it shows the camera's clear colour, whose
        // alpha is 0.
        const Pixel corner = PixelIn(image, size.x, 0, size.y - 1);
        EXPECT_EQ(corner.a, 0);
        int red = 0;
        for (size_t i = 0; i < image.size(); i += 4) {
            red += IsRed({image[i], image[i + 1], image[i + 2], image[i + 3]});
        }
        EXPECT_EQ(red, 0);
    }
    EXPECT_EQ(texture->framesDrawn, 3);
}

TEST_F(EngineCameras, AParticleOnlyTextureIsClearEverywhereButWhereItsParticlesAreNow) {
    MakeCamera("Main Camera", LayerMask(kLayerDefault), 0.0f);
    Camera* effectCamera = MakeCamera("Effect Camera", LayerMask(kLayerParticleEffect), 1.0f);
    effectCamera->clearColor = {0, 0, 0, 0};
    auto texture = RenderTexture::Create(kWidth, kHeight, 24);
    effectCamera->targetTexture = texture;

    // Still particles: on the left, then on the right, then gone.
    ParticleEffect* effect = MakeStillSparks({-3, 2, 0}, 1.0f, {1, 1, 0, 1}, 5);
    GameObject* object = effect->gameObject();

    // Projects with the screen's size, which fits because the texture was created with the same
    // width and height.
    auto alphaAt = [&](const std::vector<uint8_t>& image, glm::vec3 world) {
        const glm::vec3 at = effectCamera->WorldToScreenPoint(world, {kWidth, kHeight});
        return PixelIn(image, kWidth, static_cast<int>(at.x), kHeight - 1 - static_cast<int>(at.y)).a;
    };
    auto litPixels = [](const std::vector<uint8_t>& image) {
        int lit = 0;
        // Starts at byte 3 and steps by 4, so only alpha is counted: any coverage at all makes a
        // pixel lit.
        for (size_t i = 3; i < image.size(); i += 4) lit += image[i] != 0;
        return lit;
    };

    RenderScreen();
    const std::vector<uint8_t> first = texture->ReadPixels();
    EXPECT_GT(alphaAt(first, {-3, 2, 0}), 200);
    const int litFirst = litPixels(first);
    EXPECT_GT(litFirst, 0);
    // z is used as the right edge and x, further down, as the left edge, both as fractions of the
    // width. The sprite ends near column 20 of 160, about 0.125.
    EXPECT_LT(texture->contentRect.z, 0.5f);  // all on the left half

    // The mirror image of the first place, which makes the lit counts comparable: the sprite spans
    // columns -4 to 20 on the left and 140 to 164 on the right, so each screen edge cuts off the
    // same four columns.
    object->SetLocalPosition({3, -2, 0});
    RenderScreen();
    const std::vector<uint8_t> second = texture->ReadPixels();
    EXPECT_EQ(alphaAt(second, {-3, 2, 0}), 0);
    EXPECT_GT(alphaAt(second, {3, -2, 0}), 200);
    EXPECT_EQ(litPixels(second), litFirst);  // the same picture, moved: nothing left behind
    EXPECT_GT(texture->contentRect.x, 0.5f);

    effect->Clear();
    RenderScreen();
    EXPECT_EQ(litPixels(texture->ReadPixels()), 0);
    // With no particles left, the texture must also report itself empty, not just hold transparent
    // pixels.
    EXPECT_FALSE(texture->HasContent());
}

// A particle camera's picture shown over the whole screen under the rest of the interface is
// drawn straight onto the screen; anything else keeps its texture. Both give the same pixels.
TEST_F(EngineCameras, AFullScreenParticleLayerUnderTheInterfaceIsDrawnInPlace) {
    MakeSun();
    MakeCamera("Main Camera", LayerMask(kLayerDefault), 0.0f);
    // Its front face at z = 3 is nearer the camera than the sparks at z = 0. A depth test against
    // the scene would hide them, so drawing in place must ignore the scene's depth to match the
    // texture.
    MakeBox("In front", {-3, 2.5f, 2}, {1, 0, 0, 1}, kLayerDefault);  // the layer shows over the whole scene
    Camera* effectCamera = MakeCamera("Effect Camera", LayerMask(kLayerParticleEffect), 1.0f);
    effectCamera->clearColor = {0, 0, 0, 0};
    auto texture = RenderTexture::Create(kWidth, kHeight, 24);
    effectCamera->targetTexture = texture;

    // Three sprites at alpha 0.6 on one spot leave 0.4 * 0.4 * 0.4 = 0.064 of what is behind, so
    // their centre is almost pure yellow.
    GameObject* sparks = MakeStillSparks({-3, 2, 0}, 1.5f, {1, 1, 0, 0.6f}, 3)->gameObject();

    // A canvas with the layer over the whole screen and an opaque square in a corner, in the
    // order asked for.
    GameObject* canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<UiCanvas>();
    UiRawImage* layer = nullptr;
    // Points layer at the newly made image, so the tint set later in the loop reaches this case's
    // layer and not an earlier one.
    auto addLayer = [&] {
        GameObject* object = GameObject::Create("Layer", canvasObject);
        auto* rect = object->AddComponent<UiRect>();
        // Anchors at opposite corners with no size added stretch the rectangle over the whole
        // canvas, one of the things drawing in place depends on.
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        layer = object->AddComponent<UiRawImage>();
        layer->texture = texture;
        // Particle pictures hold colour already multiplied by alpha; multiplying again when the
        // layer is blended would darken the soft edges.
        layer->premultipliedAlpha = true;
    };
    auto addCorner = [&] {
        GameObject* object = GameObject::Create("Corner", canvasObject);
        auto* rect = object->AddComponent<UiRect>();
        rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
        rect->sizeDelta = {100, 100};
        object->AddComponent<UiImage>()->color = {0, 0.5f, 0, 1};
    };
    // The drawer is static and outlives this test's engine, so it is emptied first and again at
    // the end to keep the interface out of other tests.
    Engine::SetInterfaceDrawer({});
    UiRenderer::Install();

    struct Case {
        const char* name;
        bool layerFirst;
        glm::vec4 tint;
        bool inPlace;
    };
    // Drawing in place needs the layer to be first on the canvas and untinted. The second and
    // third cases each break one of these conditions.
    const Case cases[] = {
        {"under everything", true, glm::vec4(1.0f), true},
        {"over the corner", false, glm::vec4(1.0f), false},
        {"tinted", true, {1, 1, 1, 0.5f}, false},
    };
    std::vector<uint8_t> inTexture;
    std::vector<uint8_t> inPlace;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < canvasObject->ChildCount(); ++i) {
            // Earlier children are switched off but stay under the canvas. The new pair is added
            // after them, so the order of creation decides which of the two is drawn on top.
            canvasObject->Child(i)->SetActive(false);
        }
        if (c.layerFirst) {
            addLayer();
            addCorner();
        } else {
            addCorner();
            addLayer();
        }
        layer->color = c.tint;
        sparks->SetLocalPosition({-3, 2, 0});
        RenderScreen();  // the first frame may still read the texture
        // Taken after the settling frame, so the difference covers only the next one: 0 if the
        // layer went straight to the screen, 1 if the texture was drawn.
        const int64_t drawnBefore = texture->framesDrawn;
        // Moved a unit up: out of the part of the texture the last frame's sparks held.
        sparks->SetLocalPosition({-3, 3, 0});
        RenderScreen();
        EXPECT_EQ(texture->framesDrawn - drawnBefore, c.inPlace ? 0 : 1);
        EXPECT_LT(texture->contentRect.z, 0.5f) << "the particles' part of the screen";
        const Pixel spark = ScreenPixel(*effectCamera, {-3, 3, 0});
        // The box alone would give green 0. The limit is low because the tinted case halves the
        // sparks' strength.
        EXPECT_GT(spark.g, 40) << "yellow over the red box in front of the sparks";
        EXPECT_GT(spark.r, 200);
        // The tinted picture is meant to look different, so only the two untinted cases are kept,
        // one in each vector. They stack layer and corner in opposite orders, which can match only
        // because the sparks do not overlap the corner.
        if (c.tint == glm::vec4(1.0f)) {
            (c.inPlace ? inPlace : inTexture) = screen;
        }
    }

    // The same picture either way, but for rounding (the texture keeps bytes between the two
    // blends).
    ASSERT_EQ(inPlace.size(), inTexture.size());
    int largest = 0;
    for (size_t i = 0; i < inPlace.size(); ++i) {
        largest = std::max(largest, std::abs(int(inPlace[i]) - int(inTexture[i])));
    }
    EXPECT_LE(largest, 2);
    Engine::SetInterfaceDrawer({});
}

TEST_F(EngineCameras, CullingMasksReadLayerNamesFromSceneData) {
    struct Case {
        const char* json;
        uint32_t mask;
    };
    const Case cases[] = {
        {R"(["Default"])", LayerMask(kLayerDefault)},
        {R"(["Default", "ParticleEffect"])", LayerMask(kLayerDefault) | LayerMask(kLayerParticleEffect)},
        {R"([])", 0u},
        {R"(["Everything"])", kEverythingMask},
    };
    Camera* camera = MakeCamera("Camera", kEverythingMask, 0.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // Overwritten before each read, so a read that left the field untouched would fail instead
        // of passing on the previous value.
        camera->cullingMask = 12345;
        ReadFields(*camera, nlohmann::json{{"cullingMask", nlohmann::json::parse(c.json)}});
        EXPECT_EQ(camera->cullingMask, c.mask);
        // Written back as names, it reads the same.
        PathReferenceEncoder encoder;
        JsonFieldWriter writer(encoder);
        camera->Reflect(writer);
        camera->cullingMask = 12345;
        // The written value is fed back instead of being compared as text, so the check holds
        // whatever names or order the writer chooses.
        ReadFields(*camera, nlohmann::json{{"cullingMask", writer.Result().at("cullingMask")}});
        EXPECT_EQ(camera->cullingMask, c.mask);
    }
    // An unknown layer name is an error rather than an ignored entry, and so is a bare string:
    // even a single valid name has to stand in an array.
    EXPECT_THROW(ReadFields(*camera, nlohmann::json{{"cullingMask", {"Water"}}}), FieldError);
    EXPECT_THROW(ReadFields(*camera, nlohmann::json{{"cullingMask", "Default"}}), FieldError);
}

}  // namespace
}  // namespace bw
