#pragma once
// Small components for the scene tests: one that records its lifecycle, one with a field of
// every kind, and a plain Update counter.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/component_services.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"

namespace bw::scene_testing {

// Every hook call of every Recorder, as "label.Hook".
inline std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

class Recorder : public Component {
public:
    std::string label = "recorder";

    const char* TypeName() const override { return "Recorder"; }
    void Reflect(FieldVisitor& v) override { v.Field("label", label); }

    void Awake() override { Record("Awake"); }
    void OnEnable() override { Record("OnEnable"); }
    void Start() override { Record("Start"); }
    void Update() override { Record("Update"); }
    void OnDisable() override { Record("OnDisable"); }
    void OnDestroy() override { Record("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Record(paused ? "Pause" : "Resume"); }
    void OnApplicationQuit() override { Record("Quit"); }

private:
    void Record(const char* hook) { Events().push_back(label + "." + hook); }
};

enum class Team { Red, Blue, Yellow };
inline constexpr std::array<const char*, 3> kTeamNames{"RED", "BLUE", "YELLOW"};

// A field of every kind the visitors know.
class Linker : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 1.0f;
    double total = 0.0;
    std::string text;
    glm::vec2 size{0.0f};
    glm::vec3 offset{0.0f};
    glm::vec4 tint{1.0f};
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<int> levels;
    std::vector<float> costs;
    std::vector<std::string> names;
    std::vector<glm::vec3> points;
    Team team = Team::Red;
    uint64_t price = 0;  // a type the engine does not know: text in JSON
    GameObject* target = nullptr;
    std::vector<GameObject*> targets;
    Recorder* recorder = nullptr;
    std::vector<Recorder*> recorders;

    const char* TypeName() const override { return "Linker"; }
    void Reflect(FieldVisitor& v) override {
        v.Field("flag", flag);
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("total", total);
        v.Field("text", text);
        v.Field("size", size);
        v.Field("offset", offset);
        v.Field("tint", tint);
        v.Field("turn", turn);
        v.Field("levels", levels);
        v.Field("costs", costs);
        v.Field("names", names);
        v.Field("points", points);
        v.FieldEnum("team", team, kTeamNames);
        v.Custom(
            "price", [this](nlohmann::json& out) { out = std::to_string(price); },
            [this](const nlohmann::json& in) {
                if (!in.is_string()) {
                    throw FieldError::Expected("a whole number as text", in);
                }
                price = std::stoull(in.get<std::string>());
            });
        v.Field("target", target);
        v.Field("targets", targets);
        v.Field("recorder", recorder);
        v.Field("recorders", recorders);
    }
};

class Counter : public Component {
public:
    int updates = 0;
    const char* TypeName() const override { return "Counter"; }
    void Update() override { ++updates; }
};

inline std::string SceneFile(const std::string& name) { return std::string(BW_TEST_DATA) + "/scenes/" + name; }

// Fresh engine state for every test: no scenes, the test components registered, a routine
// runner and delayed calls of its own, time at zero.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        Time::Reset();
        ComponentRegistry::Register<Recorder>("Recorder");
        ComponentRegistry::Register<Linker>("Linker");
        ComponentRegistry::Register<Counter>("Counter");
        CurrentComponentServices() = ComponentServices{&routines, &delayed};
        Events().clear();
        Log::ClearRecent();
    }

    void TearDown() override {
        SceneManager::Reset();
        CurrentComponentServices() = ComponentServices{};
        Events().clear();
    }

    // One frame in the engine's order.
    void Frame(float seconds = 0.1f) {
        Time::Advance(seconds);
        SceneManager::Update();
        routines.Tick();
        delayed.Tick();
        SceneManager::ProcessRemovals();
        SceneManager::ProcessPendingLoad();
    }

    // Loads a scene file at once, as the frame loop would at the end of a frame.
    Scene* Load(const std::string& name) {
        SceneManager::LoadSceneFile(SceneFile(name));
        EXPECT_TRUE(SceneManager::ProcessPendingLoad()) << name;
        return SceneManager::ActiveScene();
    }

    std::vector<std::string> TakeEvents() {
        std::vector<std::string> taken = std::move(Events());
        Events().clear();
        return taken;
    }

    RoutineRunner routines;
    DelayedCalls delayed;
};

}  // namespace bw::scene_testing
