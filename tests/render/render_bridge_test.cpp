// Park Bridge as the player sees it: the built girders, concrete slabs and asphalt show over
// the water where they stand.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "construction/bridge_segment_manager.h"
#include "construction/bridge_workers_controller.h"
#include "construction/bridge_workers_manager.h"
#include "core/bridge_save_load_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/window.h"
#include "engine/render/particle_effect.h"
#include "engine/render/render_components.h"
#include "engine/render/render_texture.h"
#include "engine/runtime/engine.h"
#include "game/register_game_components.h"
#include "tests/support/game_engine_options.h"
#include "world/camera_scroll_and_zoom.h"

namespace bw {
namespace {

using Keys = BridgeSaveLoadManager;

constexpr int kWidth = 270;
constexpr int kHeight = 480;
constexpr int kParkBridgeScene = 1;
constexpr const char* kBridgeName = "Park Bridge";

// Built: girders of rows 0..6, concrete of rows 0..3, asphalt over rows 0..1; each layer shows
// on top in its own rows, between the near bank and the first pier.
constexpr int kGirderRows = 7;
constexpr int kConcreteRows = 4;
// With 7, 4 and 2 rows, bare girders are left in rows 4 to 6 and bare concrete in rows 2 and 3.
constexpr float kAsphaltRows = 2.0f;

struct Pixel {
    int r, g, b;
};

// Sums the channel distances, from 0 to 765. For (40, 40, 40) against (30, 80, 120) it gives 10 +
// 40 + 80 = 130.
int Difference(Pixel a, Pixel b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

// Gives each test a bridge restored from saved progress, so that no test has to wait for workers
// to build it. Frames are not drawn as they run; a test asks for a picture through RenderScreen.
class ParkBridgeRender : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameComponents();
        EngineOptions options = testing::GameEngineOptions(EngineMode::Offscreen, kParkBridgeScene, 5);
        options.width = kWidth;
        options.height = kHeight;
        options.renderEveryFrame = false;
        engine = std::make_unique<Engine>(options);
        std::string error;
        if (!engine->Init(&error)) {
            engine.reset();
            GTEST_SKIP() << "no offscreen engine: " << error;
        }
        // Save the built rows, then load the bridge again so that it restores them.
        const int lanes = BridgeSegmentManager::instance->bridgeWidth;
        // The lane count comes from the scene loaded by Init, so the rows can be saved only now.
        // Each segment needs both its done flag and its full size of 1.
        for (int x = 0; x < lanes; ++x) {
            for (int z = 0; z < kGirderRows; ++z) {
                Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_GIRDER, kBridgeName, x, z), true);
                Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_GIRDER, kBridgeName, x, z), 1.0f);
            }
            for (int z = 0; z < kConcreteRows; ++z) {
                Keys::SaveBool(Keys::SegmentKey(Keys::SEGMENT_DATA_DONE_CONCRETE, kBridgeName, x, z), true);
                Keys::SaveFloat(Keys::SegmentKey(Keys::SEGMENT_DATA_SIZE_CONCRETE, kBridgeName, x, z), 1.0f);
            }
        }
        // Asphalt has one value for the whole bridge, a length in rows, and so is saved outside
        // the lane loop.
        Keys::SaveFloat(Keys::AsphaltKey(kBridgeName), kAsphaltRows);
        SceneManager::LoadScene(kParkBridgeScene);
        for (int frame = 0; frame < 3; ++frame) {
            engine->Frame();
        }
        // The scene alone: the interface would cover parts of it.
        Engine::SetInterfaceDrawer({});
    }

    void TearDown() override {
        if (engine) engine->Shutdown();
    }

    // Draws the current state without advancing the game, so two calls in a row differ only by
    // what the test changed between them. It uses EXPECT because an ASSERT cannot return from a
    // function that yields a value.
    std::vector<uint8_t> RenderScreen() {
        EXPECT_TRUE(engine->RenderFrame(true));
        return engine->GetWindow()->ReadPixels();
    }

    // A point on top of the object's widest mesh, a fifth of its width off its middle (clear
    // of the marks painted down the middle of a road).
    static glm::vec3 OnTopOf(const GameObject& object) {
        const MeshRenderer* widest = nullptr;
        // Starts below zero so that even a mesh with no area is chosen over none.
        float widestArea = -1.0f;
        for (const MeshRenderer* renderer : object.GetComponentsInChildren<MeshRenderer>(true)) {
            const glm::mat4& model = renderer->gameObject()->LocalToWorld();
            // The lengths of the first and third matrix columns are the world scales along x and
            // z, so a mesh scaled 4 by 3 counts as 12 whatever its height or rotation.
            const float area = glm::length(glm::vec3(model[0])) * glm::length(glm::vec3(model[2]));
            if (area > widestArea) {
                widest = renderer;
                widestArea = area;
            }
        }
        // The offsets are in the mesh's own space, where 0.5 up is the top face of a centred mesh
        // of height one. An object without meshes yields its own position.
        return widest ? widest->gameObject()->TransformPoint({0.0f, 0.5f, 0.2f}) : object.Position();
    }

    std::unique_ptr<Engine> engine;
};

TEST_F(ParkBridgeRender, BuiltGirdersConcreteAndAsphaltShowOverTheWater) {
    BridgeSegmentManager& segments = *BridgeSegmentManager::instance;
    const int middleLane = segments.bridgeWidth / 2;
    // Each sample row lies where its layer is uppermost: girder row 7 - 2 = 5 is beyond the
    // concrete, which ends at row 3, and slab row 4 - 2 = 2 is beyond the asphalt on rows 0 and 1.
    const SegmentData* girder = segments.GetSegmentDataByIndex(middleLane, kGirderRows - 2, WorkerColor::RED);
    const SegmentData* slab = segments.GetSegmentDataByIndex(middleLane, kConcreteRows - 2, WorkerColor::BLUE);
    ASSERT_TRUE(girder && girder->segmentDone && slab && slab->segmentDone);
    ASSERT_NE(segments.asphaltSegment, nullptr);
    EXPECT_FLOAT_EQ(segments.asphaltSize, kAsphaltRows);

    struct Spot {
        const char* layer;
        glm::vec3 world;
    };
    const Spot spots[] = {
        {"girder", OnTopOf(*girder->segmentGO)},
        {"concrete", OnTopOf(*slab->segmentGO)},
        {"asphalt", OnTopOf(*segments.asphaltSegment)},
    };
    const std::vector<uint8_t> built = RenderScreen();

    // The same view with the three layers hidden: what lies behind them.
    std::vector<GameObject*> layers = {segments.asphaltSegment};
    // Hiding the parents takes all their segments out of view at once.
    for (const Segments& parent : segments.segmentParentTypes) {
        layers.push_back(parent.segmentsParent);
    }
    for (GameObject* layer : layers) layer->SetActive(false);
    const std::vector<uint8_t> behind = RenderScreen();
    // No frame runs between the two pictures, so the camera and the water stay put and a pixel can
    // be compared with the one at the same place.
    for (GameObject* layer : layers) layer->SetActive(true);

    const Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    // Screen y grows upwards while image rows start at the top, hence the flip: the point (100,
    // 479) falls in row 0, at offset 100 * 4 = 400.
    auto pixelIn = [](const std::vector<uint8_t>& image, glm::vec3 screen) {
        const size_t x = static_cast<size_t>(screen.x);
        const size_t y = static_cast<size_t>(kHeight - 1 - static_cast<int>(screen.y));
        const size_t offset = (y * kWidth + x) * 4;
        return Pixel{image[offset], image[offset + 1], image[offset + 2]};
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.layer);
        const glm::vec3 screen = camera->WorldToScreenPoint(spot.world, {kWidth, kHeight});
        // Must come before the lookups, which turn the coordinates into an unsigned index without
        // checking them.
        ASSERT_TRUE(screen.x >= 0 && screen.x < kWidth && screen.y >= 0 && screen.y < kHeight)
            << "off screen at " << screen.x << ", " << screen.y;
        const Pixel onTop = pixelIn(built, screen);
        const Pixel water = pixelIn(behind, screen);
        // Confirms that the hidden view really shows water at this spot; without it, the
        // difference below could come from some other background.
        EXPECT_GT(water.b, water.r + 20) << "the water is behind the bridge";
        EXPECT_GT(Difference(onTop, water), 60) << onTop.r << "," << onTop.g << "," << onTop.b;
    }
    // Asphalt is near-black, concrete light grey.
    const Pixel asphalt = pixelIn(built, camera->WorldToScreenPoint(spots[2].world, {kWidth, kHeight}));
    const Pixel concrete = pixelIn(built, camera->WorldToScreenPoint(spots[1].world, {kWidth, kHeight}));
    // The margin of 150 is over three summed channels, an average of 50 in each.
    EXPECT_LT(asphalt.r + asphalt.g + asphalt.b, concrete.r + concrete.g + concrete.b - 150);
}

// The particle camera draws into its own texture, which the canvas lays over the scene.
TEST_F(ParkBridgeRender, TheParticleLayerShowsSparksWhileARedWorkerWelds) {
    const CameraScrollAndZoom* controller = CameraScrollAndZoom::instance;
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(controller->particleEffectRenderTexture, nullptr);
    RenderTexture& layer = *controller->particleEffectRenderTexture;

    BridgeWorkersManager::instance->AddNewDigger(WorkerColor::RED);
    std::vector<ParticleEffect*> weldEffects;
    const GameObject* holder = nullptr;
    // Besides answering, this leaves holder and weldEffects pointing at the welder it found, and
    // the rest of the test relies on both. They are meaningful only after a call that returned
    // true.
    auto welding = [&] {
        for (const BridgeWorkersController* worker : BridgeWorkersManager::instance->workers) {
            holder = worker->weldSparksParticleHolder;
            if (worker->workerState != WorkerState::Build || !holder || !holder->activeInHierarchy()) continue;
            weldEffects = holder->GetComponentsInChildren<ParticleEffect>();
            for (const ParticleEffect* effect : weldEffects) {
                // Playing is not enough: an effect that has not emitted yet would leave nothing to
                // see in the layer.
                if (effect->IsPlaying() && effect->ParticleCount() > 0) return true;
            }
        }
        return false;
    };
    // At most 3600 frames, a minute at 60 frames a second, for the new worker to reach its place
    // and start.
    for (int frame = 0; frame < 60 * 60 && !welding(); ++frame) {
        engine->Frame();
    }
    ASSERT_TRUE(welding()) << "a red worker reached its girder within a minute";
    for (int frame = 0; frame < 20; ++frame) engine->Frame();

    // Lit texels of the particle layer around the torch.
    const glm::vec3 torch = Camera::Main()->WorldToScreenPoint(holder->Position(), {kWidth, kHeight});
    auto litAroundTorch = [&] {
        int lit = 0;
        const std::vector<uint8_t> pixels = layer.ReadPixels();
        // A square of 41 by 41 texels, clipped at the layer's edges when the torch is near a
        // border.
        for (int y = static_cast<int>(torch.y) - 20; y <= static_cast<int>(torch.y) + 20; ++y) {
            for (int x = static_cast<int>(torch.x) - 20; x <= static_cast<int>(torch.x) + 20; ++x) {
                if (x < 0 || y < 0 || x >= layer.Width() || y >= layer.Height()) continue;
                // Rows come top row first.
                const size_t row = static_cast<size_t>(layer.Height() - 1 - y);
                // The fourth byte is alpha; more than 40 out of 255 counts as lit, which leaves
                // out faint traces.
                lit += pixels[(row * layer.Width() + x) * 4 + 3] > 40 ? 1 : 0;
            }
        }
        return lit;
    };
    // Called for its drawing, which refreshes the particle layer; the returned screen pixels are
    // not needed.
    RenderScreen();
    EXPECT_GT(litAroundTorch(), 10) << "sparks in the particle layer";
    ASSERT_TRUE(layer.HasContent());
    const glm::vec4 content = layer.contentRect;
    // The rectangle holds its low corner in x and y and its high corner in z and w, as fractions
    // of the layer. From (0.4, 0.5) to (0.6, 0.8) the area is 0.2 * 0.3 = 0.06, well under half.
    EXPECT_LT((content.z - content.x) * (content.w - content.y), 0.5f) << "only the particles' part is drawn over the scene";

    // Only these effects are emptied and no frame runs before the next drawing, so a count of zero
    // shows that nothing else lit the square.
    for (ParticleEffect* effect : weldEffects) {
        effect->Stop();
        effect->Clear();
    }
    RenderScreen();
    EXPECT_EQ(litAroundTorch(), 0) << "the sparks were the welder's";
}

}  // namespace
}  // namespace bw
