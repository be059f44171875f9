// Reflection: scene files set every kind of field; the writer and the reader agree; the
// describer lists fields for the inspector.

#include <nlohmann/json.hpp>

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

// Takes one Linker, loaded from fields.json, through the visitors its Reflect accepts:
// JsonFieldReader fills fields, JsonFieldWriter turns them into JSON, and FieldDescriber lists
// them as text. References name other objects, so the reader handles them in a second pass with a
// resolver, after the plain values. The expected numbers and paths repeat what the scene file
// holds, so the two must be changed together.
class Fields : public SceneTest {};

TEST_F(Fields, ASceneFileSetsEveryKindOfField) {
    Scene* scene = Load("fields.json");
    EXPECT_EQ(scene->Name(), "Field Test");
    GameObject* holder = scene->FindPath("Holder");
    GameObject* child = scene->FindPath("Holder/Child");
    auto* linker = holder->GetComponent<Linker>();

    EXPECT_EQ(holder->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_EQ(holder->localScale(), glm::vec3(2));
    EXPECT_NEAR(holder->Forward().x, 1.0f, 1e-5f) << "rotation [0, 90, 0] turns +Z to +X";

    EXPECT_TRUE(linker->flag);
    EXPECT_EQ(linker->count, -7);
    EXPECT_FLOAT_EQ(linker->speed, 0.25f);
    // 1e15 needs 35 significant bits and a float has 24, so a detour through float would show
    // here.
    EXPECT_DOUBLE_EQ(linker->total, 1e15);
    EXPECT_EQ(linker->text, "Park Bridge");
    EXPECT_EQ(linker->size, glm::vec2(1, 2));
    EXPECT_EQ(linker->offset, glm::vec3(1, 2, 3));
    EXPECT_EQ(linker->tint, glm::vec4(0.5f, 0.25f, 1, 1));
    EXPECT_NEAR((linker->turn * glm::vec3(0, 1, 0)).z, 1.0f, 1e-5f) << "pitch 90 turns +Y to +Z";
    EXPECT_EQ(linker->levels, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(linker->costs, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(linker->names, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(linker->points, (std::vector<glm::vec3>{{0, 0, 0}, {1, 1, 1}}));
    EXPECT_EQ(linker->team, Team::Yellow);
    // Far above the 32-bit limit of about 4.29e9, so a narrowed read would fail.
    EXPECT_EQ(linker->price, 1000000000000u);
    EXPECT_EQ(linker->target, child);
    // The list keeps its order, and an object may refer to itself.
    EXPECT_EQ(linker->targets, (std::vector<GameObject*>{holder, child}));
    EXPECT_EQ(linker->recorder, child->GetComponent<Recorder>());
    EXPECT_EQ(linker->recorders, (std::vector<Recorder*>{child->GetComponent<Recorder>()}));
}

TEST_F(Fields, WhatTheWriterWritesTheReaderReadsBack) {
    Scene* scene = Load("fields.json");
    auto* original = scene->FindPath("Holder")->GetComponent<Linker>();

    PathReferenceEncoder paths;
    JsonFieldWriter writer(paths);
    original->Reflect(writer);
    const nlohmann::json& written = writer.Result();
    EXPECT_EQ(written["target"], "Holder/Child");
    EXPECT_EQ(written["team"], "YELLOW");
    // 0.25 is exact as float and as double, so it compares equal after widening; 0.1f would not
    // equal 0.1.
    EXPECT_EQ(written["speed"], 0.25);

    GameObject* other = GameObject::Create("Other");
    auto* copy = other->AddComponent<Linker>();
    JsonFieldReader values(written, JsonFieldReader::Pass::Values);
    copy->Reflect(values);
    EXPECT_EQ(copy->target, nullptr) << "references wait for their own pass";

    class SceneResolver : public ReferenceResolver {
    public:
        // The inverse of the path encoder: it takes the written string, such as "Holder/Child",
        // back to the live object.
        GameObject* ResolveObject(const nlohmann::json& value) override {
            return SceneManager::FindPath(value.get<std::string>());
        }
    } resolver;
    JsonFieldReader references(written, JsonFieldReader::Pass::References, &resolver);
    copy->Reflect(references);

    PathReferenceEncoder again;
    JsonFieldWriter rewriter(again);
    copy->Reflect(rewriter);
    // Comparing the whole JSON covers each written field at once. The references match because the
    // copy points at the same objects, which encode to the same paths.
    EXPECT_EQ(rewriter.Result(), written);
    // Asked of the values reader, which left the references unset: it must still count their keys
    // as known.
    EXPECT_TRUE(values.UnusedKeys({}).empty());
}

TEST_F(Fields, TheDescriberListsNameKindAndValue) {
    Scene* scene = Load("fields.json");
    auto* linker = scene->FindPath("Holder")->GetComponent<Linker>();
    FieldDescriber describer;
    linker->Reflect(describer);

    const std::vector<FieldDescription>& fields = describer.Fields();
    // One entry for each Linker field checked in the first test; a field added to Reflect changes
    // this number.
    ASSERT_EQ(fields.size(), 19u);
    // An unknown name yields an empty description, so the expectation fails with a readable
    // difference.
    auto find = [&](const std::string& name) {
        for (const FieldDescription& field : fields) {
            if (field.name == name) {
                return field;
            }
        }
        return FieldDescription{};
    };
    EXPECT_EQ(find("count").kind, "int");
    EXPECT_EQ(find("count").value, "-7");
    EXPECT_EQ(find("offset").value, "[1.0,2.0,3.0]");
    // Values are JSON text, so a string keeps its quotes.
    EXPECT_EQ(find("team").value, "\"YELLOW\"");
    EXPECT_EQ(find("recorder").kind, "component Recorder");
    // A component reference shows the path of the object that holds it; the component's type
    // appears only in the kind.
    EXPECT_EQ(find("recorder").value, "\"Holder/Child\"");
    EXPECT_EQ(find("price").kind, "custom");
}

}  // namespace
}  // namespace bw::scene_testing
