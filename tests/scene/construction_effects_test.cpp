// The construction effects switch their particle settings only when the tap speed-up flag
// changes, and MaterialOffset scrolls its renderer's texture with wrapping.

#include <functional>

#include "engine/render/particle_effect.h"
#include "engine/render/render_components.h"
#include "game_fixture.h"
#include "world/bridge_asfalt_spray.h"
#include "world/bridge_weld_sparks.h"
#include "world/bridge_wet_cement.h"
#include "world/material_offset.h"

namespace bw::testing {
namespace {

using nlohmann::json;

// Sets the tap speed-up flag on a small scene and compares what the effect components wrote into
// their particle effects with a table of expected values. Effect() makes a child whose settings
// all start at 9, SetUp adds the parents of such children to sceneTemplate, and each test then
// calls LoadBridge. HoldSpeedup only sets the flag, so a frame has to run before the effects are
// read. The MaterialOffset tests use none of this: they create and destroy an object of their own
// for each case.
json Effect(const char* name) {
    // Scene values that no setting of the table has.
    return {{"name", name},
            {"components",
             {{{"type", "ParticleEffect"}, {"playOnAwake", false}, {"startLifetime", 9}, {"startSpeed", 9},
               {"startSize", 9}, {"gravityModifier", 9}, {"simulationSpeed", 9}, {"emissionRate", 9},
               {"coneAngle", 9}}}}};
}

class ConstructionEffectsTest : public GameSceneTest {
protected:
    // `objects` is a reference into sceneTemplate, so each push_back changes the template itself.
    // That has to happen before LoadBridge, which is why the tests call LoadBridge themselves.
    void SetUp() override {
        GameSceneTest::SetUp();
        json& objects = sceneTemplate["objects"];
        // The effects are found by path, so the child names must match both the paths given to the
        // component and those in kSettings. nlohmann::json takes a brace list as an object only if
        // every element is a pair that starts with a string; the extra braces make "components" an
        // array holding one object.
        objects.push_back({{"name", "Welder"},
                           {"components",
                            {{{"type", "BridgeWeldSparks"}, {"mainPS", "Welder/Main"}, {"flyOffPS", "Welder/FlyOff"},
                              {"smokePS", "Welder/Smoke"}}}},
                           {"children", {Effect("Main"), Effect("FlyOff"), Effect("Smoke")}}});
        objects.push_back({{"name", "Pour"},
                           {"components", {{{"type", "BridgeWetCement"}, {"mainPS", "Pour/Main"}}}},
                           {"children", {Effect("Main")}}});
        objects.push_back({{"name", "Spray"},
                           {"components", {{{"type", "BridgeAsfaltSpray"}, {"gravelPS", "Spray/Gravel"}}}},
                           {"children", {Effect("Gravel")}}});
    }

    // Needs a loaded scene and a path to an object with a ParticleEffect, since nothing is checked
    // before the dereference. The reference lets a test write a setting as well as read it.
    ParticleEffect& EffectAt(const char* path) { return *Find(path)->GetComponent<ParticleEffect>(); }

    void HoldSpeedup(bool held) {
        game().tapSpeedupActive = held;
        game().tapSpeedupTime = 1e9f;  // no expiry while the test holds it
    }
};

// One parameter of one effect: its value now as [min, max].
struct Setting {
    const char* effect;
    // A label for failure messages only; `read` decides which field is compared.
    const char* parameter;
    std::function<ParticleRange(const ParticleEffect&)> read;
    // The value after a release, not the one before the first speed-up, which is the scene's 9.
    ParticleRange normal;
    ParticleRange spedUp;
};

// Gives a single number the form of a range, so that gravityModifier or coneAngle can be compared
// by the same code as startSpeed.
ParticleRange Plain(float value) { return ParticleRange::Constant(value); }

// One row for each field checked. Rows in braces are real ranges of {min, max}: the smoke's start
// speed goes from 4 to 7 up to 6 to 9. The first test walks the whole table, so a new row is
// covered without other changes.
const Setting kSettings[] = {
    {"Welder/Main", "start lifetime", [](const ParticleEffect& e) { return e.startLifetime; }, Plain(0.15f), Plain(0.2f)},
    {"Welder/Main", "start speed", [](const ParticleEffect& e) { return e.startSpeed; }, Plain(1.5f), Plain(2.0f)},
    {"Welder/Main", "start size", [](const ParticleEffect& e) { return e.startSize; }, Plain(0.67f), Plain(1.2f)},
    {"Welder/FlyOff", "start speed", [](const ParticleEffect& e) { return e.startSpeed; }, Plain(1.86f), Plain(3.0f)},
    {"Welder/FlyOff", "start size", [](const ParticleEffect& e) { return e.startSize; }, Plain(0.2f), Plain(0.4f)},
    {"Welder/Smoke", "start speed", [](const ParticleEffect& e) { return e.startSpeed; }, {4.0f, 7.0f}, {6.0f, 9.0f}},
    {"Welder/Smoke", "start size", [](const ParticleEffect& e) { return e.startSize; }, {0.2f, 0.5f}, {0.35f, 0.7f}},
    {"Welder/Smoke", "start lifetime", [](const ParticleEffect& e) { return e.startLifetime; }, {1.2f, 1.3f}, {2.0f, 2.5f}},
    {"Welder/Smoke", "gravity", [](const ParticleEffect& e) { return Plain(e.gravityModifier); }, Plain(-0.89f), Plain(-2.0f)},
    {"Welder/Smoke", "simulation speed", [](const ParticleEffect& e) { return Plain(e.simulationSpeed); }, Plain(0.75f), Plain(1.5f)},
    {"Pour/Main", "simulation speed", [](const ParticleEffect& e) { return Plain(e.simulationSpeed); }, Plain(1.0f), Plain(2.0f)},
    {"Pour/Main", "cone angle", [](const ParticleEffect& e) { return Plain(e.coneAngle); }, Plain(7.0f), Plain(30.0f)},
    {"Spray/Gravel", "start speed", [](const ParticleEffect& e) { return e.startSpeed; }, Plain(30.0f), Plain(50.0f)},
    {"Spray/Gravel", "emission rate", [](const ParticleEffect& e) { return Plain(e.emissionRate); }, Plain(20.0f), Plain(100.0f)},
    {"Spray/Gravel", "simulation speed", [](const ParticleEffect& e) { return Plain(e.simulationSpeed); }, Plain(1.0f), Plain(2.0f)},
};

TEST_F(ConstructionEffectsTest, SpeedupSwitchesEverySettingBothWays) {
    LoadBridge(3);
    Frames(3);
    // Until the first speed-up the scene's values stay.
    for (const Setting& setting : kSettings) {
        EXPECT_EQ(setting.read(EffectAt(setting.effect)).max, 9.0f) << setting.effect << " " << setting.parameter;
    }
    // Held has to come first: the release must then bring the normal values, for example 0.15 for
    // the welder's start lifetime, and not the 9 the scene began with.
    for (const bool held : {true, false}) {
        HoldSpeedup(held);
        Frame();
        for (const Setting& setting : kSettings) {
            SCOPED_TRACE(::testing::Message() << setting.effect << " " << setting.parameter << (held ? " sped up" : " normal"));
            const ParticleRange expected = held ? setting.spedUp : setting.normal;
            const ParticleRange actual = setting.read(EffectAt(setting.effect));
            EXPECT_FLOAT_EQ(actual.min, expected.min);
            EXPECT_FLOAT_EQ(actual.max, expected.max);
        }
    }
}

TEST_F(ConstructionEffectsTest, HoldingOrReleasingSetsTheValuesOnlyOnce) {
    // One effect of each component, all three with a simulation speed in kSettings, so one field
    // serves for all. No row uses 42.
    const char* effects[] = {"Welder/Smoke", "Pour/Main", "Spray/Gravel"};
    LoadBridge(3);
    Frame();
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "released");
        HoldSpeedup(held);
        Frame();
        // A value put in after the switch survives the frames that keep the flag.
        for (const char* path : effects) {
            // On the second pass the field still holds the 42 from the first, so any other value
            // proves that the release wrote it again.
            EXPECT_NE(EffectAt(path).simulationSpeed, 42.0f);
            EffectAt(path).simulationSpeed = 42.0f;
        }
        Frames(10);
        for (const char* path : effects) {
            EXPECT_EQ(EffectAt(path).simulationSpeed, 42.0f) << path;
        }
    }
}

TEST_F(ConstructionEffectsTest, MaterialOffsetScrollsAndWrapsIntoZeroToOne) {
    struct Case {
        const char* name;
        glm::vec2 offset;
        glm::vec2 speed;
        float speedParam;
        float seconds;
        glm::vec2 expected;
    };
    // Expected is offset + speed * speedParam * seconds, with whole turns dropped on each axis. In
    // the last case x is 0.5 + 1 * 0.25 * 2 = 1, which wraps to 0, and y is 0.5 + 2 * 0.25 * 2 =
    // 1.5, which wraps to 0.5. Going backwards, -0.2 becomes 0.8.
    const Case cases[] = {
        {"past 1 continues from 0", {2.3f, 0.0f}, {0.0f, 0.0f}, 1.0f, 0.1f, {0.3f, 0.0f}},
        {"scrolls past 1", {0.8f, 0.0f}, {1.5f, 0.0f}, 1.0f, 1.0f, {0.3f, 0.0f}},
        {"negative speed wraps back", {0.0f, 0.0f}, {-0.2f, 0.0f}, 1.0f, 1.0f, {0.8f, 0.0f}},
        {"speedParam scales, both axes", {0.5f, 0.5f}, {1.0f, 2.0f}, 0.25f, 2.0f, {0.0f, 0.5f}},
    };
    LoadBridge(3);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        GameObject* belt = GameObject::Create("Belt");
        MeshRenderer* renderer = belt->AddComponent<MeshRenderer>();
        MaterialOffset* scroller = belt->AddComponent<MaterialOffset>();
        scroller->animationActive = true;
        scroller->offset = each.offset;
        scroller->speed = each.speed;
        scroller->speedParam = each.speedParam;
        Frame(each.seconds);  // Start finds the renderer, then the first step
        EXPECT_NEAR(scroller->offset.x, each.expected.x, 1e-5f);
        EXPECT_NEAR(scroller->offset.y, each.expected.y, 1e-5f);
        // Compared exactly, unlike the lines above: the renderer must get the very value the
        // scroller keeps, rounding included.
        EXPECT_EQ(renderer->textureOffset, scroller->offset);
        Destroy(belt);
    }
}

TEST_F(ConstructionEffectsTest, MaterialOffsetWithoutAValidMaterialDoesNothing) {
    struct Case {
        const char* name;
        bool hasRenderer;
        int matIndex;
        bool animationActive;
    };
    // Each row spoils one condition and leaves the others good, so a failure points to the check
    // that let it through.
    const Case cases[] = {
        {"material index past the count", true, 1, true},
        {"negative material index", true, -1, true},
        {"no renderer", false, 0, true},
        {"animation off", true, 0, false},
    };
    LoadBridge(3);
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        GameObject* belt = GameObject::Create("Belt");
        MeshRenderer* renderer = each.hasRenderer ? belt->AddComponent<MeshRenderer>() : nullptr;
        MaterialOffset* scroller = belt->AddComponent<MaterialOffset>();
        scroller->matIndex = each.matIndex;
        scroller->animationActive = each.animationActive;
        // Already between 0 and 1, so wrapping would not alter it, and not zero, so a copy to the
        // renderer would show in textureOffset.
        scroller->offset = {0.25f, 0.5f};
        Frames(5);
        EXPECT_EQ(scroller->offset, glm::vec2(0.25f, 0.5f));
        if (renderer) {
            EXPECT_EQ(renderer->textureOffset, glm::vec2(0.0f));
        }
        Destroy(belt);
    }
}

}  // namespace
}  // namespace bw::testing
