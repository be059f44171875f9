#pragma once
// A live scene for the interface tests: the scene is JSON written by the test, loaded through
// the real scene loader (so field names, references and the binding check are the real ones),
// on a 540 × 960 screen (canvas scale 0.5). Frames run in the engine's order, with input fed
// between frames as the platform layer would.

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/component_services.h"
#include "engine/core/delayed_calls.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/platform/input.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_components.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"

namespace bw::ui_testing {

class UiSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager::Reset();
        Time::Reset();
        Input::Reset();
        RegisterUiComponents();
        CurrentComponentServices() = ComponentServices{&routines, &delayed};
        UiCanvas::SetScreenSize({540, 960});
        Log::ClearRecent();
    }

    void TearDown() override {
        SceneManager::Reset();
        Input::Reset();
        UiCanvas::ResetScreenSize();
        CurrentComponentServices() = ComponentServices{};
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }

    // The file a scene of this text is loaded from.
    std::string WriteScene(const std::string& text) {
        static std::atomic<int> counter{0};
        file = (std::filesystem::temp_directory_path() /
                ("bw_ui_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + ".json"))
                   .string();
        std::ofstream(file) << text;
        return file;
    }

    // Loads and starts a scene; the first frame has run (Start of every component).
    Scene* Load(const std::string& text) {
        SceneManager::LoadSceneFile(WriteScene(text));
        EXPECT_TRUE(SceneManager::ProcessPendingLoad()) << Log::Recent().back().text;
        Frame();
        return SceneManager::ActiveScene();
    }

    // One frame: input fed by `feed`, then the engine's update order.
    void Frame(const std::function<void()>& feed = {}) {
        Input::BeginFrame();
        if (feed) {
            feed();
        }
        Time::Advance(1.0f / 60.0f);
        SceneManager::Update();
        routines.Tick();
        delayed.Tick();
        SceneManager::ProcessRemovals();
        SceneManager::ProcessPendingLoad();
    }

    // A tap: down in one frame, up in the next, at a screen point.
    void Tap(glm::vec2 point) {
        Frame([&] { Input::OnMouseButton(true, point); });
        Frame([&] { Input::OnMouseButton(false, point); });
    }

    // A press at from, a move to `to` in steps, and a release there.
    void Drag(glm::vec2 from, glm::vec2 to, int steps = 4) {
        Frame([&] { Input::OnMouseButton(true, from); });
        for (int i = 1; i <= steps; ++i) {
            const glm::vec2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps));
            Frame([&] { Input::OnMouseMove(at); });
        }
        Frame([&] { Input::OnMouseButton(false, to); });
    }

    GameObject* Object(const std::string& path) {
        GameObject* found = SceneManager::FindPath(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    UiRect& Rect(const std::string& path) { return *Object(path)->GetComponent<UiRect>(); }
    glm::vec2 CenterOf(const std::string& path) { return Rect(path).ScreenRect().Center(); }

    // Counts the clicks a button gets.
    int& CountClicks(const std::string& path) {
        int& count = clickCounts[path];
        Object(path)->GetComponent<UiButton>()->AddClickHandler([&count] { ++count; });
        return count;
    }

    RoutineRunner routines;
    DelayedCalls delayed;
    std::string file;
    std::map<std::string, int> clickCounts;
};

// An element as scene JSON: a UiRect with the given placement, more components, children.
inline nlohmann::json Element(const std::string& name, nlohmann::json rect, nlohmann::json components = nlohmann::json::array(),
                              nlohmann::json children = nlohmann::json::array()) {
    rect["type"] = "UiRect";
    components.insert(components.begin(), rect);
    return {{"name", name}, {"components", components}, {"children", children}};
}

// A scene with one canvas (and the event system on it) holding these elements.
inline std::string CanvasScene(nlohmann::json children, nlohmann::json templates = nlohmann::json::object()) {
    nlohmann::json canvas = Element("Canvas", nlohmann::json::object(),
                                    {{{"type", "UiCanvas"}}, {{"type", "UiEventSystem"}}}, std::move(children));
    return nlohmann::json{{"templates", templates}, {"objects", {canvas}}}.dump(2);
}

}  // namespace bw::ui_testing
