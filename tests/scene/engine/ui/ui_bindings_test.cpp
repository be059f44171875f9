// Scene data binds clicks to named operations: arguments reach the operation, a copy of a
// template calls its own copy, and a bad binding stops the scene with a message that says
// where it is.

#include <vector>

#include "engine/core/component_registry.h"
#include "engine/core/field_visitor.h"
#include "engine/core/scene_loader.h"
#include "engine/ui/ui_actions.h"
#include "tests/scene/engine/ui/ui_scene_fixture.h"

namespace bw::ui_testing {
namespace {

using nlohmann::json;

// Records the arguments its operations get.
class Probe : public Component {
public:
    // Keeps every argument rather than the last, so an operation called twice by one click would
    // show as two entries.
    std::vector<int> numbers;
    std::vector<std::string> words;
    const char* TypeName() const override { return "Probe"; }
};

// Makes the probe known under the names the scene data uses: "Probe" as a component type,
// "Probe.Record" and "Probe.Say" as operations to call. The base fixture is set up before these
// registrations and torn down after the operations are removed.
class UiBindings : public UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        ComponentRegistry::Register<Probe>("Probe");
        // The declared kind is what a binding's argument is checked against when the scene loads;
        // the handler then reads the matching member of the argument.
        UiActions::Register<Probe>("Probe.Record", UiArgumentKind::Int,
                                   [](Probe& probe, const UiArgument& argument) { probe.numbers.push_back(argument.intValue); });
        UiActions::Register<Probe>("Probe.Say", UiArgumentKind::String,
                                   [](Probe& probe, const UiArgument& argument) { probe.words.push_back(argument.stringValue); });
    }
    void TearDown() override {
        UiActions::Unregister("Probe.Record");
        UiActions::Unregister("Probe.Say");
        UiSceneTest::TearDown();
    }
};

// onClick is a list of bindings, each an object with a "call" and, where needed, a "target" and an
// "argument".
json Button(const std::string& name, json onClick) {
    return Element(name, {{"sizeDelta", {400, 200}}}, {{{"type", "UiImage"}}, {{"type", "UiButton"}, {"onClick", onClick}}});
}

TEST_F(UiBindings, AClickCallsTheBoundOperationsWithTheirArguments) {
    json probe = {{"name", "Probe"}, {"components", {{{"type", "Probe"}}}}};
    json panel = Element("Panel", {{"anchoredPosition", {0, 500}}});
    // One click runs three bindings with an int, a string and a bool. Targets are paths from the
    // scene's root, so the panel's path starts with the canvas while the probe's is its bare name.
    json add = Button("Add", {{{"call", "Probe.Record"}, {"target", "Probe"}, {"argument", 3}},
                              {{"call", "Probe.Say"}, {"target", "Probe"}, {"argument", "three"}},
                              {{"call", "GameObject.SetActive"}, {"target", "Canvas/Panel"}, {"argument", false}}});
    // CanvasScene returns text with the elements placed under the canvas. It is parsed again so
    // that the probe can be added as a root object beside the canvas.
    json scene = json::parse(CanvasScene({add, panel}));
    scene["objects"].push_back(probe);
    Load(scene.dump());

    Tap(CenterOf("Canvas/Add"));

    const Probe* recorded = Object("Probe")->GetComponent<Probe>();
    EXPECT_EQ(recorded->numbers, std::vector<int>{3});
    EXPECT_EQ(recorded->words, std::vector<std::string>{"three"});
    EXPECT_FALSE(Object("Canvas/Panel")->activeSelf());
}

TEST_F(UiBindings, ACopyOfATemplateCallsItsOwnCopy) {
    // A target of "." means the root of the copied template, not the button that holds the
    // binding: the probe sits on the row, and "./Mark" is a sibling of "Press".
    json row = {{"components", {{{"type", "UiRect"}, {"sizeDelta", {400, 200}}}, {{"type", "Probe"}}}},
                {"children", {Button("Press", {{{"call", "Probe.Record"}, {"target", "."}, {"argument", 7}},
                                               {{"call", "GameObject.Toggle"}, {"target", "./Mark"}}}),
                              Element("Mark", json::object())}}};
    Scene* scene = Load(CanvasScene(json::array(), {{"Row", row}}));
    GameObject* canvas = Object("Canvas");
    GameObject* first = Instantiate("Row", canvas);
    GameObject* second = Instantiate("Row", canvas);
    // The rows are moved 800 units apart, while each is 200 high, so the tap can land on one of
    // them only.
    first->GetComponent<UiRect>()->SetAnchoredPosition({0, 400});
    second->GetComponent<UiRect>()->SetAnchoredPosition({0, -400});
    Frame();

    Tap(first->Find("Press")->GetComponent<UiRect>()->ScreenRect().Center());

    EXPECT_EQ(first->GetComponent<Probe>()->numbers, std::vector<int>{7});
    EXPECT_FALSE(first->Find("Mark")->activeSelf());
    // A binding tied to the latest copy would show up here, and one still tied to the template in
    // the last check.
    EXPECT_TRUE(second->GetComponent<Probe>()->numbers.empty());
    EXPECT_TRUE(second->Find("Mark")->activeSelf());
    EXPECT_TRUE(scene->Template("Row")->GetComponent<Probe>()->numbers.empty());
}

TEST_F(UiBindings, ABadBindingStopsTheSceneWithItsPlace) {
    struct Case {
        const char* what;
        json binding;
        const char* message;
    };
    // Only the last case gives a target, so the others must be reported for their operation or
    // their argument.
    const Case cases[] = {
        {"unknown operation", {{"call", "Probe.Nope"}}, "unknown operation \"Probe.Nope\""},
        {"argument of the wrong kind", {{"call", "Probe.Record"}, {"argument", "three"}}, "argument of kind int"},
        {"missing argument", {{"call", "GameObject.SetActive"}}, "argument of kind bool, none given"},
        {"target that names nothing", {{"call", "GameObject.Toggle"}, {"target", "Canvas/Nothing"}},
         "target \"Canvas/Nothing\" names nothing"},
    };
    for (const Case& each : cases) {
        // The scene goes through a real file because the message must name the path it was loaded
        // from.
        const std::string path = WriteScene(CanvasScene({Button("Add", {each.binding})}));
        try {
            SceneLoader::LoadFile(path);
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << each.what << ": the scene loaded";
        } catch (const SceneError& error) {
            const std::string message = error.what();
            // File, object, field and cause are looked for separately, which leaves the wording
            // between them free to change.
            EXPECT_NE(message.find(path), std::string::npos) << each.what << ": " << message;
            EXPECT_NE(message.find("object \"Canvas/Add\""), std::string::npos) << each.what << ": " << message;
            EXPECT_NE(message.find("field \"onClick\""), std::string::npos) << each.what << ": " << message;
            EXPECT_NE(message.find(each.message), std::string::npos) << each.what << ": " << message;
        }
    }
}

}  // namespace
}  // namespace bw::ui_testing
