// The particle simulation, headless: emission against the rate, lifetimes, the emission shape,
// gravity, stopping, ranges, mid-play changes, bursts, replay and the scene fields.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gmock/gmock.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/core/template_library.h"
#include "engine/render/particle_effect.h"
#include "engine/runtime/register_engine_components.h"
#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using ::testing::Contains;
using ::testing::Not;

// Steps ParticleEffect with Frame, without drawing, and compares its counts, positions and colours
// with values worked out by hand. SetUp seeds Random so that a run can be repeated. MakeEffect
// sets an effect up while its object is inactive and then activates it, and RunFor turns seconds
// into whole frames. Many tests set the emission rate to zero and call Emit, so that the number of
// particles and their age are known exactly. Tests that loop over cases hide the finished effect
// or reset the scene before the next case.
class ParticleEffectTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Random::Seed(11);
    }

    // An effect that wakes (and plays on awake) once configure has set it up. Long-lived,
    // weightless particles in a large pool unless configure says otherwise.
    ParticleEffect* MakeEffect(const std::function<void(ParticleEffect&)>& configure = {},
                               glm::vec3 position = glm::vec3(0.0f), glm::vec3 eulerDegrees = glm::vec3(0.0f)) {
        GameObject* object = GameObject::Create("Effect");
        // Adding the component to an active object would wake it with default settings, before
        // configure has run.
        object->SetActive(false);
        object->SetLocalPosition(position);
        object->SetLocalEulerAngles(eulerDegrees);
        auto* effect = object->AddComponent<ParticleEffect>();
        effect->startLifetime = ParticleRange::Constant(100.0f);
        effect->maxParticles = 10000;
        // The default argument is an empty function, and calling that would throw. It runs after
        // the two defaults above, so configure can override them.
        if (configure) {
            configure(*effect);
        }
        object->SetActive(true);
        return effect;
    }

    void RunFor(float seconds, float frameSeconds) {
        // Rounded, not truncated: a quotient just under 180 must still give 180 frames. Times that
        // are no multiple of the frame are not met exactly: 2 seconds in frames of 0.3 become 7
        // frames, 2.1 seconds.
        const int frames = static_cast<int>(std::lround(seconds / frameSeconds));
        for (int i = 0; i < frames; ++i) {
            Frame(frameSeconds);
        }
    }

    static float DegreesFromUp(const glm::vec3& velocity, const glm::vec3& up) {
        // The velocity must not be zero, as normalize divides by its length, and up must have
        // length 1. The clamp keeps rounding from pushing the cosine past 1, where acos gives NaN.
        const float cosine = std::clamp(glm::dot(glm::normalize(velocity), up), -1.0f, 1.0f);
        return glm::degrees(std::acos(cosine));
    }
};

TEST_F(ParticleEffectTest, EmitsTheRateTimesTheSimulationSpeedEachSecondOfGameTime) {
    const struct {
        float rate;
        float simulationSpeed;
        float timeScale;
        float frameSeconds;
    } cases[] = {
        {10.0f, 1.0f, 1.0f, 1.0f / 60.0f},
        {30.0f, 0.5f, 1.0f, 0.1f},
        {20.0f, 2.0f, 1.0f, 1.0f / 30.0f},
        {12.0f, 1.0f, 2.0f, 0.05f},  // the game clock runs twice as fast
        {100.0f, 1.5f, 1.0f, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rate " << c.rate << " speed " << c.simulationSpeed << " scale "
                                          << c.timeScale << " frame " << c.frameSeconds);
        // Each case starts with an empty scene and a fresh clock. The time scale is set after the
        // clock's reset so that the reset cannot undo it.
        SceneManager::Reset();
        Time::Reset();
        Time::timeScale = c.timeScale;
        ParticleEffect* effect = MakeEffect([&](ParticleEffect& e) {
            e.emissionRate = c.rate;
            e.simulationSpeed = c.simulationSpeed;
        });
        RunFor(3.0f, c.frameSeconds);
        // At rate 30, speed 0.5 and scale 1, three seconds give 45 particles. None has died, since
        // they live 100 seconds, so the count is the number emitted. The margin of one covers a
        // particle due right at the end of the last frame.
        EXPECT_NEAR(effect->ParticleCount(), c.rate * c.simulationSpeed * c.timeScale * 3.0f, 1.0);
    }
}

TEST_F(ParticleEffectTest, ParticlesDieAtTheirLifetime) {
    // A burst of 0.5-second particles in frames of 1/8 s: alive after three frames, gone at the fourth.
    ParticleEffect* burst = MakeEffect([](ParticleEffect& e) {
        e.startLifetime = ParticleRange::Constant(0.5f);
        e.emissionRate = 0.0f;
    });
    burst->Emit(5);
    // 0.125 and 0.5 are exact in binary, so the age reaches the lifetime exactly in the fourth
    // frame: a particle dies when its age equals its lifetime, not one frame later.
    RunFor(0.375f, 0.125f);
    EXPECT_EQ(burst->ParticleCount(), 5);
    Frame(0.125f);
    EXPECT_EQ(burst->ParticleCount(), 0);

    // A stream settles at rate × lifetime living particles, whatever the frame time.
    for (float frameSeconds : {1.0f / 60.0f, 0.1f, 0.3f}) {
        SCOPED_TRACE(frameSeconds);
        ParticleEffect* stream = MakeEffect([](ParticleEffect& e) {
            e.startLifetime = ParticleRange::Constant(0.5f);
            e.emissionRate = 20.0f;
        });
        RunFor(3.0f, frameSeconds);
        // 20 per second times 0.5 seconds is 10. With frames of 0.3 seconds this needs births
        // spread over the frame: 6 from the latest frame and 4 from the one before. If each were
        // born at the frame's end, 12 would be alive.
        EXPECT_NEAR(stream->ParticleCount(), 10, 1);
        for (const Particle& particle : stream->Particles()) {
            EXPECT_LT(particle.age, 0.5f);
        }
        stream->gameObject()->SetActive(false);
    }
}

TEST_F(ParticleEffectTest, AConeKeepsDirectionsWithinItsAngleOfTheObjectsUp) {
    const struct {
        // Measured from the axis to the edge, not across the whole cone, so 120 degrees reaches
        // well past sideways.
        float coneAngle;
        glm::vec3 euler;
        glm::vec3 up;
    } cases[] = {
        {0.0f, {0, 0, 0}, {0, 1, 0}},
        {25.0f, {0, 0, 0}, {0, 1, 0}},
        {40.0f, {0, 0, -90}, {1, 0, 0}},  // rolled: up is world +X
        {120.0f, {90, 0, 0}, {0, 0, 1}},  // pitched: up is world +Z
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coneAngle);
        ParticleEffect* effect = MakeEffect(
            [&](ParticleEffect& e) {
                e.emissionRate = 0.0f;
                e.coneAngle = c.coneAngle;
            },
            {3, 1, 2}, c.euler);
        // Checks the table itself: if the rotation did not give this up direction, the angles
        // below would be measured from the wrong axis.
        ASSERT_NEAR(glm::distance(effect->gameObject()->Up(), c.up), 0.0f, 1e-5f);
        // The particles are read before any frame runs, so they still sit at the emission point
        // with their starting velocity.
        effect->Emit(500);
        float widest = 0.0f;
        for (const Particle& particle : effect->Particles()) {
            EXPECT_NEAR(glm::distance(particle.position, glm::vec3(3, 1, 2)), 0.0f, 1e-5f);
            const float angle = DegreesFromUp(particle.velocity, c.up);
            // The slack is needed near the axis, where acos is steep: an error of 0.0000001 in the
            // cosine is already about 0.026 degrees.
            EXPECT_LE(angle, c.coneAngle + 0.05f);
            widest = std::max(widest, angle);
        }
        // The draws fill the cone, not just its axis.
        EXPECT_GE(widest, c.coneAngle * 0.9f);
        effect->gameObject()->SetActive(false);
    }
}

TEST_F(ParticleEffectTest, ASphereEmitsEveryWayFromWithinItsRadius) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.emissionRate = 0.0f;
        e.shape = ParticleShape::Sphere;
        e.radius = 0.5f;
    });
    effect->Emit(500);
    int downward = 0;
    for (const Particle& particle : effect->Particles()) {
        // The object stands at the origin, so a particle's position is also its offset from the
        // centre of the sphere.
        EXPECT_LE(glm::length(particle.position), 0.5f + 1e-5f);
        // Outwards: the velocity points the way the particle sits from the centre.
        EXPECT_GT(glm::dot(particle.velocity, particle.position), -1e-6f);
        downward += particle.velocity.y < 0.0f ? 1 : 0;
    }
    // Half of 500 is 250. The spread of such a count is about 11, so a margin of 50 allows for
    // chance but not for a lopsided sphere.
    EXPECT_NEAR(downward, 250, 50);
}

TEST_F(ParticleEffectTest, GravityBendsThePathTheSameWayForAnyFrameTime) {
    // Shot sideways along +X at 2 units/s; after one second it has fallen g × 9.81 / 2.
    const struct {
        float gravityModifier;
        float frameSeconds;
    } cases[] = {{0.5f, 0.1f}, {0.5f, 0.25f}, {-0.89f, 1.0f / 60.0f}, {0.0f, 0.1f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gravity " << c.gravityModifier << " frame " << c.frameSeconds);
        ParticleEffect* effect = MakeEffect(
            [&](ParticleEffect& e) {
                e.emissionRate = 0.0f;
                // With no cone angle and the object rolled by -90 degrees, the particle leaves
                // exactly along +X, so the y values below come from gravity alone.
                e.coneAngle = 0.0f;
                e.startSpeed = ParticleRange::Constant(2.0f);
                e.gravityModifier = c.gravityModifier;
            },
            {0, 5, 0}, {0, 0, -90});
        effect->Emit(1);
        RunFor(1.0f, c.frameSeconds);
        ASSERT_EQ(effect->ParticleCount(), 1);
        const Particle& particle = effect->Particles()[0];
        // For a modifier of 0.5 the fall is 2.4525, from y = 5 to 2.5475, with a final speed of
        // 4.905 downwards. The negative modifier makes the particle rise. Adding velocity times
        // frame time in steps of 0.1 seconds would give about 2.21 or 2.70, depending on which is
        // updated first, far outside the margin.
        const float fall = 0.5f * 9.81f * c.gravityModifier;
        EXPECT_NEAR(particle.position.x, 2.0f, 1e-3f);
        EXPECT_NEAR(particle.position.y, 5.0f - fall, 1e-3f);
        EXPECT_NEAR(particle.velocity.y, -9.81f * c.gravityModifier, 1e-3f);
        effect->gameObject()->SetActive(false);
    }
}

TEST_F(ParticleEffectTest, StopEmitsNoMoreAndLetsTheLivingParticlesLiveOut) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.startLifetime = ParticleRange::Constant(1.0f);
        e.emissionRate = 50.0f;
    });
    // 50 per second for half a second gives about 25 particles, aged up to 0.5 seconds.
    RunFor(0.5f, 0.1f);
    const int living = effect->ParticleCount();
    ASSERT_GT(living, 20);

    effect->Stop();
    EXPECT_FALSE(effect->IsPlaying());
    // 1.2 seconds after the start, those born in the first 0.2 seconds have passed their one
    // second of life and the later ones have not.
    RunFor(0.7f, 0.1f);
    EXPECT_GT(effect->ParticleCount(), 0) << "the youngest are still alive";
    EXPECT_LT(effect->ParticleCount(), living);
    EXPECT_THAT(ParticleEffect::Active(), Contains(effect)) << "drawn while it has particles";

    // Now 1.1 seconds since Stop, longer than the lifetime, so even the last one born is gone.
    // With no particles and no playing, the effect also leaves Active.
    RunFor(0.4f, 0.1f);
    EXPECT_EQ(effect->ParticleCount(), 0);
    EXPECT_THAT(ParticleEffect::Active(), Not(Contains(effect)));
}

TEST_F(ParticleEffectTest, PlayAndStopReachTheEffectsBelowButNotAbove) {
    // Kept from starting by itself, so that the Play below is what starts the whole tree.
    ParticleEffect* sparks = MakeEffect([](ParticleEffect& e) { e.playOnAwake = false; });
    GameObject* smokeObject = GameObject::Create("Smoke", sparks->gameObject());
    GameObject* puffObject = GameObject::Create("Puff", smokeObject);
    auto* smoke = smokeObject->AddComponent<ParticleEffect>();
    auto* puff = puffObject->AddComponent<ParticleEffect>();
    // The two children did not go through MakeEffect and may have started on waking. Stopping them
    // first means that their playing later is the work of the parent's Play.
    smoke->Stop();
    puff->Stop();

    sparks->Play();
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_TRUE(smoke->IsPlaying());
    EXPECT_TRUE(puff->IsPlaying());

    // Stops the middle of the three: the effect below it must follow and the one above must not.
    smoke->Stop();
    EXPECT_TRUE(sparks->IsPlaying()) << "a child does not stop its parent";
    EXPECT_FALSE(puff->IsPlaying());

    sparks->Stop();
    EXPECT_FALSE(sparks->IsPlaying());
    EXPECT_FALSE(smoke->IsPlaying());
}

TEST_F(ParticleEffectTest, EmissionOffKeepsPlayingWithoutEmittingAndClearEmptiesAtOnce) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) { e.emissionRate = 50.0f; });
    RunFor(0.2f, 0.1f);
    const int living = effect->ParticleCount();
    ASSERT_GT(living, 0);

    // Unlike Stop, this leaves IsPlaying true. The particles live 100 seconds, so an unchanged
    // count means that none was emitted.
    effect->SetEmissionEnabled(false);
    RunFor(0.5f, 0.1f);
    EXPECT_TRUE(effect->IsPlaying());
    EXPECT_FALSE(effect->IsEmitting());
    EXPECT_EQ(effect->ParticleCount(), living);

    effect->Clear();
    EXPECT_EQ(effect->ParticleCount(), 0);
    effect->SetEmissionEnabled(true);
    Frame(0.1f);
    // 50 per second for 0.1 seconds is 5. The half second spent with emission off must not be made
    // up for, which would add 25 more.
    EXPECT_EQ(effect->ParticleCount(), 5);
}

TEST_F(ParticleEffectTest, RangeDrawsStayInTheirRangeAndSpreadOverIt) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.emissionRate = 0.0f;
        e.startLifetime = ParticleRange::Between(0.5f, 1.5f);
        e.startSpeed = ParticleRange::Between(1.0f, 3.0f);
        e.startSize = ParticleRange::Between(0.1f, 0.3f);
    });
    // No frame follows, so the length of each velocity is still the speed drawn at birth.
    effect->Emit(300);
    const auto lifetimes = [](const Particle& p) { return p.lifetime; };
    const auto speeds = [](const Particle& p) { return glm::length(p.velocity); };
    const auto sizes = [](const Particle& p) { return p.size; };
    const struct {
        const char* name;
        std::function<float(const Particle&)> value;
        float low, high;
    } ranges[] = {{"lifetime", lifetimes, 0.5f, 1.5f}, {"speed", speeds, 1.0f, 3.0f}, {"size", sizes, 0.1f, 0.3f}};
    for (const auto& range : ranges) {
        SCOPED_TRACE(range.name);
        // Starting each bound at the opposite end lets the first particle replace both.
        float lowest = range.high;
        float highest = range.low;
        for (const Particle& particle : effect->Particles()) {
            const float value = range.value(particle);
            EXPECT_GE(value, range.low - 1e-5f);
            EXPECT_LE(value, range.high + 1e-5f);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // Staying inside the range is not enough, as a constant would do that too. The 300 draws
        // must span nine tenths of it: over 0.9 seconds for the lifetime.
        EXPECT_GT(highest - lowest, 0.9f * (range.high - range.low));
    }
}

TEST_F(ParticleEffectTest, AParameterChangedMidPlayChangesNewParticlesOnly) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.emissionRate = 0.0f;
        e.startSpeed = ParticleRange::Constant(1.0f);
        e.startSize = ParticleRange::Constant(0.1f);
        e.startLifetime = ParticleRange::Constant(5.0f);
        e.startColor = {1, 0, 0, 1};
    });
    // These ten take their speed, size, lifetime and colour at birth, so the assignments that
    // follow must not reach them.
    effect->Emit(10);
    effect->startSpeed = ParticleRange::Constant(4.0f);
    effect->startSize = ParticleRange::Constant(0.5f);
    effect->startLifetime = ParticleRange::Constant(9.0f);
    effect->startColor = {0, 0, 1, 1};
    effect->Emit(10);
    // One update after the change, so a value read again from the effect during the update would
    // show in the older particles.
    Frame(0.1f);

    int older = 0;
    int newer = 0;
    for (const Particle& particle : effect->Particles()) {
        // The lifetime serves as the mark of age group. The exact comparison works because 5 is
        // stored without rounding.
        const bool isOld = particle.lifetime == 5.0f;
        (isOld ? older : newer) += 1;
        EXPECT_NEAR(glm::length(particle.velocity), isOld ? 1.0f : 4.0f, 1e-5f);
        EXPECT_EQ(particle.size, isOld ? 0.1f : 0.5f);
        EXPECT_EQ(effect->ColorOf(particle), isOld ? glm::vec4(1, 0, 0, 1) : glm::vec4(0, 0, 1, 1));
    }
    EXPECT_EQ(older, 10);
    EXPECT_EQ(newer, 10);
}

TEST_F(ParticleEffectTest, PlayBurstsOnceAtTheNextUpdateWhereTheObjectThenIs) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.emissionRate = 0.0f;
        e.burstCount = 12;
        e.startSpeed = ParticleRange::Constant(0.0f);
    });
    // MakeEffect has already woken the effect at the origin. The burst must wait for the next
    // update, or it would come out there instead of at x = 4.
    effect->gameObject()->SetPosition({4, 0, 0});  // placed after it woke, as copies are
    Frame(0.1f);
    ASSERT_EQ(effect->ParticleCount(), 12);
    // Exact equality holds because the particles start with zero speed, so the frame does not move
    // them.
    EXPECT_EQ(effect->Particles()[0].position, glm::vec3(4, 0, 0));

    // A second burst would make the count 24.
    effect->Play();  // already playing: no second burst
    Frame(0.1f);
    EXPECT_EQ(effect->ParticleCount(), 12);
}

TEST_F(ParticleEffectTest, AOneShotEffectEmitsForItsDurationThenStops) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.looping = false;
        e.duration = 1.0f;
        e.emissionRate = 20.0f;
    });
    // Seven frames, 2.1 seconds. The duration ends inside the fourth frame, which runs from 0.9 to
    // 1.2 seconds, so emission has to stop partway: 20 particles, where four whole frames would
    // give 24.
    RunFor(2.0f, 0.3f);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_NEAR(effect->ParticleCount(), 20, 1);
}

TEST_F(ParticleEffectTest, LocalSpaceParticlesMoveWithTheirObject) {
    for (bool worldSpace : {true, false}) {
        SCOPED_TRACE(worldSpace ? "world space" : "local space");
        ParticleEffect* effect = MakeEffect([&](ParticleEffect& e) {
            e.emissionRate = 0.0f;
            e.worldSpace = worldSpace;
            e.startSpeed = ParticleRange::Constant(0.0f);
        });
        // Emitted before the object moves, so both kinds start at the origin. The world-space one
        // stays there and the local one is carried along to z = 7. With zero speed, the move is
        // the only thing that can shift it.
        effect->Emit(1);
        effect->gameObject()->SetPosition({0, 0, 7});
        Frame(0.1f);
        const glm::vec3 expected = worldSpace ? glm::vec3(0.0f) : glm::vec3(0, 0, 7);
        EXPECT_EQ(effect->WorldPositionOf(effect->Particles()[0]), expected);
        effect->gameObject()->SetActive(false);
    }
}

TEST_F(ParticleEffectTest, ColourAndSizeFollowTheirCurvesOverTheLife) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.emissionRate = 0.0f;
        e.startLifetime = ParticleRange::Constant(1.0f);
        e.startSize = ParticleRange::Constant(0.4f);
        // Both colours have full alpha, so a drop in alpha can come only from fadeOut, while the
        // drop in green comes from the change of colour.
        e.startColor = {1, 1, 0, 1};
        e.endColor = {1, 0, 0, 1};
        e.colorOverLifetime = true;
        e.fadeOut = true;
        e.endSizeScale = 0.0f;
    });
    effect->Emit(1);
    // A quarter of the one-second life. Green goes from 1 to 0 and stands at 0.75, the fade takes
    // alpha to 0.75, and the size, shrinking from 0.4 to nothing, is 0.3.
    Frame(0.25f);
    const Particle& particle = effect->Particles()[0];
    const glm::vec4 color = effect->ColorOf(particle);
    EXPECT_NEAR(color.g, 0.75f, 1e-5f);
    EXPECT_NEAR(color.a, 0.75f, 1e-5f);
    EXPECT_NEAR(effect->SizeOf(particle), 0.3f, 1e-5f);
}

TEST_F(ParticleEffectTest, ASeededRunReplaysExactly) {
    auto run = [&] {
        // Scene, clock and seed are put back before the effect is made, so both runs begin from
        // the same state.
        SceneManager::Reset();
        Time::Reset();
        Random::Seed(42);
        ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
            e.startSpeed = ParticleRange::Between(1.0f, 3.0f);
            e.startLifetime = ParticleRange::Between(0.5f, 1.0f);
            e.gravityModifier = 0.3f;
            e.emissionRate = 40.0f;
        });
        RunFor(1.0f, 1.0f / 60.0f);
        std::vector<glm::vec3> positions;
        for (const Particle& particle : effect->Particles()) {
            positions.push_back(particle.position);
        }
        return positions;
    };
    const std::vector<glm::vec3> first = run();
    // Two empty runs would be equal as well, so the first must hold a fair number of particles
    // before it is compared.
    ASSERT_GT(first.size(), 10u);
    // Compares count, order and each coordinate exactly, with no margin: the same seed has to give
    // the same bits.
    EXPECT_EQ(run(), first);
}

TEST_F(ParticleEffectTest, ParticlesLeaveTheGamesRandomStreamAsItWas) {
    // A run that draws its frames and one that does not make the same game draws.
    Random::Seed(42);
    // The first value after seeding with 42, taken with no effect drawing in between. It is the
    // reference for the end of the test.
    const uint32_t untouched = Random::NextBits();

    Random::Seed(42);
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) {
        e.startSpeed = ParticleRange::Between(1.0f, 3.0f);
        e.radius = 0.5f;
        e.emissionRate = 40.0f;
    });
    // Both ways of emitting are used, Emit and the rate, with ranges and a radius that need random
    // values. A single draw from the shared stream would shift the value compared at the end.
    effect->Emit(20);
    RunFor(0.5f, 1.0f / 60.0f);
    // More than the 20 from Emit, which shows that the rate emitted too.
    ASSERT_GT(effect->ParticleCount(), 20);
    EXPECT_EQ(Random::NextBits(), untouched);
}

TEST_F(ParticleEffectTest, HidingTheObjectRemovesItsParticlesFromView) {
    ParticleEffect* effect = MakeEffect([](ParticleEffect& e) { e.emissionRate = 30.0f; });
    RunFor(0.5f, 0.1f);
    ASSERT_GT(effect->ParticleCount(), 0);
    ASSERT_THAT(ParticleEffect::Active(), Contains(effect));

    // Takes effect at once, with no frame in between: the particles are dropped and the effect
    // leaves Active.
    effect->gameObject()->SetActive(false);
    EXPECT_EQ(effect->ParticleCount(), 0);
    EXPECT_THAT(ParticleEffect::Active(), Not(Contains(effect)));

    effect->gameObject()->SetActive(true);
    // It has no particles yet, so being listed follows from playing alone. Hiding the object did
    // not count as a Stop.
    EXPECT_THAT(ParticleEffect::Active(), Contains(effect)) << "still playing";
}

TEST_F(ParticleEffectTest, SceneFieldsAreReadAndCarriedIntoCopies) {
    // Comes before LoadText because the scene text names the component by its type.
    RegisterEngineComponents();
    // A range is written as two numbers, or as a single number when both ends are the same. The
    // values are read back below from the loaded object and from a copy of it.
    const char* text = R"({"objects": [{"name": "Sparks", "layer": "ParticleEffect", "components": [{
        "type": "ParticleEffect", "startLifetime": [0.2, 0.5], "startSpeed": 3, "startSize": [0.1, 0.2],
        "startColor": "#FFAA0080", "endColor": "#FF0000", "colorOverLifetime": true, "fadeOut": true,
        "endSizeScale": 0.25, "additive": true, "maxParticles": 64, "looping": false, "duration": 2,
        "worldSpace": false, "burstCount": 8, "shape": "sphere", "radius": 0.3, "playOnAwake": false}]}]})";
    // Kept for the whole test, since source points into this scene.
    std::unique_ptr<Scene> scene = SceneLoader::LoadText(text, "sparks.json");
    GameObject* source = scene->FindPath("Sparks");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->layer, kLayerParticleEffect);

    GameObject* copy = Instantiate(*source);
    for (const GameObject* object : {static_cast<const GameObject*>(source), static_cast<const GameObject*>(copy)}) {
        SCOPED_TRACE(object == source ? "read" : "copied");
        const auto* e = object->GetComponent<ParticleEffect>();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->startLifetime.min, 0.2f);
        EXPECT_EQ(e->startLifetime.max, 0.5f);
        EXPECT_TRUE(e->startSpeed.IsConstant());
        // Colours are hex pairs in the order red, green, blue, alpha: in #FFAA0080 green is AA,
        // 170 of 255, and alpha is 80, 128 of 255.
        EXPECT_NEAR(e->startColor.g, 170.0f / 255.0f, 1e-6f);
        EXPECT_NEAR(e->startColor.a, 128.0f / 255.0f, 1e-6f);
        // The text gives this colour without an alpha pair, which reads as fully opaque.
        EXPECT_EQ(e->endColor, glm::vec4(1, 0, 0, 1));
        EXPECT_TRUE(e->colorOverLifetime && e->fadeOut && e->additive);
        EXPECT_EQ(e->endSizeScale, 0.25f);
        EXPECT_EQ(e->maxParticles, 64);
        EXPECT_FALSE(e->looping);
        EXPECT_EQ(e->duration, 2.0f);
        EXPECT_FALSE(e->worldSpace);
        EXPECT_EQ(e->burstCount, 8);
        EXPECT_EQ(e->shape, ParticleShape::Sphere);
        EXPECT_EQ(e->radius, 0.3f);
    }

    const char* badShape = R"({"objects": [{"name": "Sparks", "components": [{"type": "ParticleEffect", "shape": "cube"}]}]})";
    // An unknown shape name stops the load with an error; it does not fall back to a default
    // shape.
    EXPECT_THROW(SceneLoader::LoadText(badShape, "bad.json"), SceneError);
}

// Copies of effects (every payout's coin burst) take the fields directly; what they hold must be
// what the copy through JSON gives, for every field Reflect lists, and what JSON cannot carry
// (a range with its ends swapped) takes that path and fails the same way.
TEST_F(ParticleEffectTest, ADirectCopyHoldsWhatTheCopyThroughJsonHolds) {
    // Writes the reflected fields out as text, so two effects can be compared as strings. A field
    // newly listed in Reflect joins the comparison with no change here.
    const auto fields = [](ParticleEffect& effect) {
        PathReferenceEncoder paths;
        JsonFieldWriter writer(paths);
        effect.Reflect(writer);
        return writer.Result().dump();
    };
    // Copies the same source twice, the direct copy first and the one through JSON second. Both
    // results rely on the source having a ParticleEffect.
    const auto copies = [&](const GameObject& source) {
        GameObject* direct = TemplateLibrary::Copy(source, nullptr, nullptr, nullptr, TemplateLibrary::FieldCopy::Direct);
        GameObject* throughJson =
            TemplateLibrary::Copy(source, nullptr, nullptr, nullptr, TemplateLibrary::FieldCopy::ThroughJson);
        return std::pair{direct->GetComponent<ParticleEffect>(), throughJson->GetComponent<ParticleEffect>()};
    };
    GameObject* source = GameObject::Create("Burst");
    // Inactive, so the effect does not wake and start playing while its fields are being set.
    source->SetActive(false);
    auto* effect = source->AddComponent<ParticleEffect>();
    // Attached to no object: it only supplies the default values for the comparison below.
    ParticleEffect defaults;
    // Away from every default, so a field the direct copy left out shows.
    effect->startLifetime = ParticleRange::Between(0.25f, 0.75f);
    effect->startSpeed = ParticleRange::Constant(3.5f);
    effect->startSize = ParticleRange::Between(0.01f, 0.3f);
    effect->gravityModifier = 0.4f;
    effect->simulationSpeed = 1.7f;
    effect->emissionRate = 0.0f;
    effect->coneAngle = 61.0f;
    effect->emissionEnabled = false;
    effect->playOnAwake = false;
    effect->startColor = {0.1f, 0.2f, 0.3f, 0.4f};
    effect->endColor = {0.9f, 0.8f, 0.7f, 0.0f};
    effect->colorOverLifetime = true;
    effect->fadeOut = true;
    effect->endSizeScale = 0.0f;
    effect->additive = true;
    effect->maxParticles = 37;
    effect->looping = false;
    effect->duration = 0.6f;
    effect->worldSpace = false;
    effect->burstCount = 24;
    effect->shape = ParticleShape::Sphere;
    effect->radius = 0.35f;

    auto [direct, throughJson] = copies(*source);
    // Makes sure the copy took something over. If it still held the defaults, the setup above
    // would be proving nothing.
    ASSERT_NE(fields(*direct), fields(defaults));
    EXPECT_EQ(fields(*direct), fields(*effect));
    // Both ways must agree with each other, not just with the source, because either can be chosen
    // for a copy.
    EXPECT_EQ(fields(*direct), fields(*throughJson));

    // The ends are swapped, with the lower one above the upper. The copy through JSON refuses such
    // a range, and the direct copy has to end up with the same fields.
    effect->startSize = ParticleRange::Between(0.3f, 0.01f);
    // Overwrites the two names from above with fresh copies, so the checks below speak of the
    // source with the swapped range.
    std::tie(direct, throughJson) = copies(*source);
    EXPECT_EQ(fields(*direct), fields(*throughJson)) << "both stop at the range JSON refuses";
    // Equality alone would also hold if both copies had accepted the range. This shows that the
    // refused lower end was not taken over.
    EXPECT_NE(direct->startSize.min, 0.3f);
}

}  // namespace
}  // namespace bw::scene_testing
