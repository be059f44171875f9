// Copies of templates and of scene objects: fields come along, references inside the source
// point into the copy, references outside stay.

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

class TemplateCopies : public SceneTest {};

TEST_F(TemplateCopies, ReferencesInsideTheTemplatePointIntoTheCopy) {
    Scene* scene = Load("copy.json");
    GameObject* boat = scene->FindPath("World/Boat");
    GameObject* source = scene->Template("Crane");

    GameObject* copy = Instantiate("Crane");
    ASSERT_NE(copy, nullptr);
    GameObject* arm = copy->Find("Arm");
    ASSERT_NE(arm, nullptr);
    auto* linker = copy->GetComponent<Linker>();

    EXPECT_EQ(linker->target, arm);
    ASSERT_EQ(linker->targets.size(), 4u);
    EXPECT_EQ(linker->targets[0], copy);
    EXPECT_EQ(linker->targets[1], copy->Find("Arm/Hook"));
    EXPECT_EQ(linker->targets[2], boat) << "outside the template: kept";
    EXPECT_EQ(linker->targets[3], nullptr);
    EXPECT_EQ(linker->recorder, arm->GetComponent<Recorder>());
    ASSERT_EQ(linker->recorders.size(), 2u);
    EXPECT_EQ(linker->recorders[1], boat->GetComponent<Recorder>());

    auto* armLinker = arm->GetComponent<Linker>();
    EXPECT_EQ(armLinker->target, copy) << "a reference to the template's root points to the copy's root";
    EXPECT_EQ(armLinker->recorder, boat->GetComponent<Recorder>());

    EXPECT_FLOAT_EQ(linker->speed, 2.5f);
    EXPECT_EQ(linker->team, Team::Blue);
    EXPECT_EQ(linker->price, 12345678901234u);
    EXPECT_FALSE(copy->IsTemplate());
    EXPECT_TRUE(source->IsTemplate());
    EXPECT_FALSE(source->activeInHierarchy()) << "templates stay outside the game";
}

TEST_F(TemplateCopies, EveryCopyIsIndependent) {
    Load("copy.json");
    GameObject* first = Instantiate("Crane");
    GameObject* second = Instantiate("Crane");

    EXPECT_EQ(second->GetComponent<Linker>()->target, second->Find("Arm"));
    first->GetComponent<Linker>()->speed = 9.0f;
    EXPECT_FLOAT_EQ(second->GetComponent<Linker>()->speed, 2.5f);
    EXPECT_FLOAT_EQ(Instantiate("Crane")->GetComponent<Linker>()->speed, 2.5f) << "the template is untouched";
}

TEST_F(TemplateCopies, ACopyIsPlacedUnderItsParentOrAtTheSourcesPlace) {
    Scene* scene = Load("copy.json");
    GameObject* boat = scene->FindPath("World/Boat");
    boat->SetPosition({0.0f, 0.0f, 10.0f});

    GameObject* loose = Instantiate("Crane");
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_EQ(loose->Position(), glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(loose->Find("Arm")->Position(), glm::vec3(5.0f, 2.0f, 0.0f));

    GameObject* carried = Instantiate("Crane", boat);
    EXPECT_EQ(carried->Parent(), boat);
    EXPECT_EQ(carried->Position(), glm::vec3(5.0f, 0.0f, 10.0f)) << "the template's values are local to the parent";

    GameObject* placed = Instantiate(*scene->Template("Crane"), glm::vec3(1.0f, 1.0f, 1.0f), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(placed->Position(), glm::vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(TemplateCopies, CopyingASceneObjectKeepsItsOutsideReferences) {
    GameObject* world = GameObject::Create("World");
    GameObject* unit = GameObject::Create("Unit", world);
    GameObject* eye = GameObject::Create("Eye", unit);
    auto* linker = unit->AddComponent<Linker>();
    linker->target = eye;
    linker->targets = {world};
    linker->turn = QuaternionFromEuler({10.0f, 20.0f, 30.0f});
    linker->points = {{1.0f, 2.0f, 3.0f}};

    GameObject* copy = Instantiate(*unit, world);
    auto* copied = copy->GetComponent<Linker>();
    EXPECT_EQ(copied->target, copy->Find("Eye"));
    EXPECT_EQ(copied->targets[0], world);
    EXPECT_EQ(copied->turn, linker->turn) << "rotations copy exactly";
    EXPECT_EQ(copied->points, linker->points);
    EXPECT_EQ(world->ChildCount(), 2u);
}

TEST_F(TemplateCopies, AnUnknownTemplateGivesNullAndALogLine) {
    EXPECT_EQ(Instantiate("Nothing"), nullptr);
    EXPECT_TRUE(Log::RecentContains("no template \"Nothing\""));
}

}  // namespace
}  // namespace bw::scene_testing
