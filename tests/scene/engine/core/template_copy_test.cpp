// Copies of templates and of scene objects: fields come along, references inside the source
// point into the copy, references outside stay.

#include <cmath>
#include <functional>
#include <limits>

#include <gmock/gmock.h>

#include "engine/core/template_library.h"
#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

using FieldCopy = TemplateLibrary::FieldCopy;

// References as seen from a copy: "./Arm#1" inside it (the object's path below the copy's
// root, the component's index), "World/Boat#0" outside.
class CopyRelativeEncoder : public ReferenceEncoder {
public:
    // Keeps a reference to root, so the root must outlive the encoder.
    explicit CopyRelativeEncoder(const GameObject& root) : root(root) {}

    void EncodeObject(const GameObject& object, nlohmann::json& out) override { out = Name(object); }

    // The index counts all components of the owner, whatever their type: on an Arm with a Recorder
    // and then a Linker, the Linker is "./Arm#1". Two components of one type on the same object
    // therefore get different names.
    void EncodeComponent(const Component& component, nlohmann::json& out) override {
        const GameObject& owner = *component.gameObject();
        size_t index = 0;
        // Compares addresses, and has no end check of its own: it relies on the component being in
        // its owner's list.
        while (owner.ComponentAt(index) != &component) {
            ++index;
        }
        out = Name(owner) + "#" + std::to_string(index);
    }

private:
    // Climbs from the object towards the top and puts each name in front. For Hook with root Unit,
    // below grows from "/Hook" to "/Arm/Hook", then Unit matches and the result is "./Arm/Hook";
    // the root itself gives ".". If the climb ends without meeting root, the object lies outside
    // and gets its full scene path. A copy and its source thus yield the same text for matching
    // references, wherever each of them hangs.
    std::string Name(const GameObject& object) const {
        std::string below;
        for (const GameObject* at = &object; at; at = at->Parent()) {
            // Matched by address and not by name, since a copy has the same name as its source.
            if (at == &root) {
                return "." + below;
            }
            below = "/" + at->name + below;
        }
        return object.Path();
    }

    const GameObject& root;
};

// Every object of a copied tree, depth-first: name, flags, transform, and each component's
// fields as JSON (exact rotations, references as CopyRelativeEncoder names them).
nlohmann::json Dump(const GameObject& root) {
    nlohmann::json objects = nlohmann::json::array();
    // A std::function, because the lambda calls itself for the children and needs a name to do so.
    std::function<void(const GameObject&)> visit = [&](const GameObject& object) {
        nlohmann::json entry{{"name", object.name},
                             {"active", object.activeSelf()},
                             {"layer", object.layer},
                             {"position", {object.localPosition().x, object.localPosition().y, object.localPosition().z}},
                             {"rotation",
                              {object.localRotation().x, object.localRotation().y, object.localRotation().z,
                               object.localRotation().w}},
                             {"scale", {object.localScale().x, object.localScale().y, object.localScale().z}}};
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            Component* component = object.ComponentAt(i);
            // The encoder gets the root of the whole dump, not the object being visited, so a
            // reference from a child back to the root reads ".".
            CopyRelativeEncoder encoder(root);
            // Quaternions are written as they are, so two rotations that differ slightly are not
            // hidden by a conversion to angles.
            JsonFieldWriter writer(encoder, JsonFieldWriter::Rotations::Quaternion);
            component->Reflect(writer);
            // The first push_back creates the "components" array; an object without components has
            // no such key.
            entry["components"].push_back(
                {{"type", component->TypeName()}, {"enabled", component->enabled()}, {"fields", writer.Result()}});
        }
        // Added before its children are visited, so a parent comes ahead of its descendants and
        // siblings keep their order. A copy with reordered children would give a different dump.
        objects.push_back(std::move(entry));
        for (size_t i = 0; i < object.ChildCount(); ++i) {
            visit(*object.Child(i));
        }
    };
    visit(root);
    return objects;
}

// A tree to copy, made in code: Unit (a Linker) with Arm (a Recorder, then a Linker) and
// Arm/Hook, beside an outside object World/Boat.
struct UnitTree {
    // The members are initialised in the order they are listed, so each parent must stand above
    // its children and each object above its components. The struct holds plain pointers and
    // deletes nothing, so the objects stay when a UnitTree goes out of scope.
    GameObject* world = GameObject::Create("World");
    GameObject* boat = GameObject::Create("Boat", world);
    GameObject* unit = GameObject::Create("Unit");
    GameObject* arm = GameObject::Create("Arm", unit);
    GameObject* hook = GameObject::Create("Hook", arm);
    Recorder* boatRecorder = boat->AddComponent<Recorder>();
    Linker* linker = unit->AddComponent<Linker>();
    // On Arm the Recorder takes slot 0 and the Linker slot 1; the tests that check component slots
    // count from here.
    Recorder* armRecorder = arm->AddComponent<Recorder>();
    Linker* armLinker = arm->AddComponent<Linker>();
};

// A Reflect that lists one name twice, as a slip of the pen would: the scene loader reads the
// one key into both fields.
class Twice : public Component {
public:
    float first = 0.0f;
    float second = 0.0f;
    const char* TypeName() const override { return "Twice"; }
    void Reflect(FieldVisitor& v) override {
        v.Field("value", first);
        v.Field("value", second);
    }
};

// Notes, at Awake, what its copied fields already hold.
class AwakeWatcher : public Component {
public:
    GameObject* target = nullptr;
    std::string label;
    // Not listed in Reflect, so it is not copied as a field: what a copy holds here was written by
    // its own Awake.
    std::string seenAtAwake;
    const char* TypeName() const override { return "AwakeWatcher"; }
    void Reflect(FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("label", label);
    }
    // The path is taken at the moment of Awake, so it also shows whether the target already hung
    // under its final parent. A null target is written as "null".
    void Awake() override { seenAtAwake = label + " -> " + (target ? target->Path() : std::string("null")); }
};

class TemplateCopies : public SceneTest {
protected:
    // The last error line logged by one copy of source with the given method ("" for none),
    // and the copy.
    std::pair<std::string, GameObject*> CopyLoggingErrors(const GameObject& source, FieldCopy method) {
        // Cleared first, so an error found below belongs to this copy and not to an earlier one.
        Log::ClearRecent();
        GameObject* copy = TemplateLibrary::Copy(source, nullptr, nullptr, nullptr, method);
        std::string error;
        for (const LogLine& line : Log::Recent()) {
            // No break here: a later error replaces an earlier one, so the last one is returned.
            if (line.level == LogLevel::Error) error = line.text;
        }
        return {error, copy};
    }
};

TEST_F(TemplateCopies, ReferencesInsideTheTemplatePointIntoTheCopy) {
    Scene* scene = Load("copy.json");
    GameObject* boat = scene->FindPath("World/Boat");
    // Kept so that the end of the test can check that copying left the template itself a template,
    // outside the game.
    GameObject* source = scene->Template("Crane");

    GameObject* copy = Instantiate("Crane");
    ASSERT_NE(copy, nullptr);
    GameObject* arm = copy->Find("Arm");
    ASSERT_NE(arm, nullptr);
    auto* linker = copy->GetComponent<Linker>();

    EXPECT_EQ(linker->target, arm);
    ASSERT_EQ(linker->targets.size(), 4u);
    // The template's root is a valid target too, and has to turn into the root of the copy.
    EXPECT_EQ(linker->targets[0], copy);
    EXPECT_EQ(linker->targets[1], copy->Find("Arm/Hook"));
    EXPECT_EQ(linker->targets[2], boat) << "outside the template: kept";
    EXPECT_EQ(linker->targets[3], nullptr);
    EXPECT_EQ(linker->recorder, arm->GetComponent<Recorder>());
    ASSERT_EQ(linker->recorders.size(), 2u);
    EXPECT_EQ(linker->recorders[1], boat->GetComponent<Recorder>());

    auto* armLinker = arm->GetComponent<Linker>();
    // Here the reference goes upwards, from a child to the root, while the ones above mostly lead
    // from the root down.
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
    // Changes one copy only. The second copy shows that copies do not share values, and the third,
    // made after the change, that it starts from the template and not from the first copy.
    first->GetComponent<Linker>()->speed = 9.0f;
    EXPECT_FLOAT_EQ(second->GetComponent<Linker>()->speed, 2.5f);
    EXPECT_FLOAT_EQ(Instantiate("Crane")->GetComponent<Linker>()->speed, 2.5f) << "the template is untouched";
}

TEST_F(TemplateCopies, ACopyIsPlacedUnderItsParentOrAtTheSourcesPlace) {
    Scene* scene = Load("copy.json");
    GameObject* boat = scene->FindPath("World/Boat");
    // Moves the boat away from the origin, so that a copy under it and a copy without a parent end
    // up at different world positions.
    boat->SetPosition({0.0f, 0.0f, 10.0f});

    GameObject* loose = Instantiate("Crane");
    EXPECT_EQ(loose->Parent(), nullptr);
    // The Crane's own position is (5, 0, 0). Without a parent that is also its world position;
    // under the boat at (0, 0, 10) the same local values give (5, 0, 10).
    EXPECT_EQ(loose->Position(), glm::vec3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(loose->Find("Arm")->Position(), glm::vec3(5.0f, 2.0f, 0.0f));

    GameObject* carried = Instantiate("Crane", boat);
    EXPECT_EQ(carried->Parent(), boat);
    EXPECT_EQ(carried->Position(), glm::vec3(5.0f, 0.0f, 10.0f)) << "the template's values are local to the parent";

    // A position given by the caller takes the place of the template's (5, 0, 0).
    GameObject* placed = Instantiate(*scene->Template("Crane"), glm::vec3(1.0f, 1.0f, 1.0f), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(placed->Position(), glm::vec3(1.0f, 1.0f, 1.0f));
}

TEST_F(TemplateCopies, CopyingASceneObjectKeepsItsOutsideReferences) {
    GameObject* world = GameObject::Create("World");
    GameObject* unit = GameObject::Create("Unit", world);
    GameObject* eye = GameObject::Create("Eye", unit);
    auto* linker = unit->AddComponent<Linker>();
    linker->target = eye;
    // World is the parent of the source, yet it counts as outside: only the source and what lies
    // below it are replaced by their copies.
    linker->targets = {world};
    linker->turn = QuaternionFromEuler({10.0f, 20.0f, 30.0f});
    linker->points = {{1.0f, 2.0f, 3.0f}};

    GameObject* copy = Instantiate(*unit, world);
    auto* copied = copy->GetComponent<Linker>();
    EXPECT_EQ(copied->target, copy->Find("Eye"));
    EXPECT_EQ(copied->targets[0], world);
    // Compared without a tolerance, so a detour through Euler angles that changed the last digits
    // would fail here.
    EXPECT_EQ(copied->turn, linker->turn) << "rotations copy exactly";
    EXPECT_EQ(copied->points, linker->points);
    // The source and its copy, side by side under one parent.
    EXPECT_EQ(world->ChildCount(), 2u);
}

// Each case fills a fresh UnitTree, copies it once by each method and compares the dumps. Direct
// is thus held to the results of ThroughJson, including where reading back changes a value. A new
// field kind in Linker needs a value in these cases, or only its default is tested.
TEST_F(TemplateCopies, EveryFieldKindCopiesAsTheJsonRoundTripWould) {
    const struct {
        const char* what;
        std::function<void(UnitTree&)> set;
        bool likeTheSource;  // false where reading back changes the value (rotations are normalised)
    } cases[] = {
        {"defaults", [](UnitTree&) {}, true},
        {"ordinary values",
         [](UnitTree& tree) {
             Linker& l = *tree.linker;
             l.flag = true;
             l.count = -7;
             l.speed = 0.1f;
             l.total = 1.0e300;
             // Letters outside ASCII, which have to come through the text form of JSON unharmed.
             l.text = "Br\u00fccke \u2713";
             l.size = {1.5f, -2.0f};
             l.offset = {1.0f, 2.0f, 3.0f};
             l.tint = {0.5f, 0.25f, 1.0f, 0.75f};
             l.turn = QuaternionFromEuler({10.0f, 20.0f, 30.0f});
             l.levels = {1, -2, 3};
             l.costs = {0.1f, 1.0e-3f};
             l.names = {"", "a", "long name that does not fit a short string"};
             l.points = {{1.0f, 2.0f, 3.0f}, {-4.0f, 5.0f, -6.0f}};
             l.team = Team::Yellow;
             // The largest 64-bit value has more digits than a double can hold exactly, but Linker
             // writes price as text, so none are lost.
             l.price = std::numeric_limits<uint64_t>::max();
         },
         true},
        {"edges of the number kinds",
         [](UnitTree& tree) {
             Linker& l = *tree.linker;
             l.count = std::numeric_limits<int>::min();
             // Negative zero equals zero as a number, so only its sign in the dumped text shows
             // that it was kept.
             l.speed = -0.0f;
             l.total = std::numeric_limits<double>::infinity();
             // The first value is the float just below the largest one, and the second the
             // smallest above zero. The largest float itself has a test of its own further down.
             l.size = {3.4028233e38f, std::numeric_limits<float>::denorm_min()};
             l.tint = {-3.4028233e38f, 1.0e-40f, -0.0f, 1.0f};
             l.costs = {std::numeric_limits<float>::min()};
         },
         true},
        {"a rotation of a length other than one, normalised",
         [](UnitTree& tree) {
             // The arguments are w, x, y, z. The first rotation has length 2 and becomes (1, 0, 0,
             // 0). The second has squares 0.09, 0.16, 0.25 and 0.36, which add up to 0.86, so its
             // length is about 0.93 and each part grows a little.
             tree.linker->turn = glm::quat(2.0f, 0.0f, 0.0f, 0.0f);
             tree.armLinker->turn = glm::quat(0.3f, 0.4f, -0.5f, 0.6f);
         },
         false},
        {"references inside, outside and null",
         [](UnitTree& tree) {
             Linker& l = *tree.linker;
             // Hook lies two levels below the root, so the copy has to find the matching object by
             // its place in the tree, not just among the direct children.
             l.target = tree.hook;
             l.targets = {tree.unit, nullptr, tree.boat, tree.arm};
             l.recorder = tree.armRecorder;
             l.recorders = {tree.boatRecorder, nullptr, tree.armRecorder};
             // World is outside the unit but is also the parent both copies are given, so it must
             // stay World and not be taken for part of the copy.
             tree.armLinker->target = tree.world;
             tree.armLinker->recorder = tree.boatRecorder;
         },
         true},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        // Clears away the previous case's objects before a new tree is built. The order matters: a
        // reset after the tree was made would leave its pointers dangling.
        SceneManager::Reset();
        Log::ClearRecent();
        UnitTree tree;
        each.set(tree);

        GameObject* direct = TemplateLibrary::Copy(*tree.unit, tree.world, nullptr, nullptr, FieldCopy::Direct);
        GameObject* throughJson = TemplateLibrary::Copy(*tree.unit, tree.world, nullptr, nullptr, FieldCopy::ThroughJson);
        // The text is compared, not the JSON values, because -0.0 and 0.0 are equal as values but
        // differ as text.
        EXPECT_EQ(Dump(*direct).dump(), Dump(*throughJson).dump());
        if (each.likeTheSource) {
            EXPECT_EQ(Dump(*direct).dump(), Dump(*tree.unit).dump()) << "references as seen from each root";
        }
        // A failed copy logs a line with "copy of", so its absence shows that neither method gave
        // up on a component.
        EXPECT_FALSE(Log::RecentContains("copy of"));
    }
}

// The JSON round trip wrote the largest float as 3.4028235e+38, a double just beyond it, and
// refused to read it back; a copy now carries it.
TEST_F(TemplateCopies, TheLargestFloatAndNotANumberCopyAsTheyAre) {
    UnitTree tree;
    tree.linker->speed = std::numeric_limits<float>::quiet_NaN();
    tree.linker->offset = {std::numeric_limits<float>::max(), std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::lowest()};
    tree.linker->costs = {std::numeric_limits<float>::max()};

    // Goes through Instantiate with no method named, so this checks the way the game itself makes
    // copies.
    const Linker* copied = Instantiate(*tree.unit)->GetComponent<Linker>();
    // NaN is not equal even to itself, so it needs isnan; the other values are compared exactly.
    EXPECT_TRUE(std::isnan(copied->speed));
    EXPECT_EQ(copied->offset.x, std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isnan(copied->offset.y));
    EXPECT_EQ(copied->offset.z, std::numeric_limits<float>::lowest());
    EXPECT_THAT(copied->costs, ::testing::ElementsAre(std::numeric_limits<float>::max()));
    EXPECT_FALSE(Log::RecentContains("copy of"));
}

// A bad value does not stop the copy: the component keeps the fields read before it, the rest of
// that component stays at its defaults, and an error is logged. Both methods must agree on the
// message and on what was copied. The order of fields in Linker's Reflect matters here: count
// comes before each failing field, price and target after them.
TEST_F(TemplateCopies, WhatJsonCannotCarryFailsTheSameWayAndKeepsTheFieldsBefore) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::function<void(Linker&)> set;
        const char* error;
    } cases[] = {
        {"an infinite float", [](Linker& l) { l.speed = kInfinity; }, "field \"speed\": expected a number, got null"},
        {"an infinite vector part", [](Linker& l) { l.offset.z = -kInfinity; }, "field \"offset\""},
        {"an infinite list entry", [](Linker& l) { l.costs = {1.0f, kInfinity}; }, "field \"costs\""},
        {"an infinite point", [](Linker& l) { l.points = {{0.0f, kInfinity, 0.0f}}; }, "field \"points\""},
        {"a rotation of no length", [](Linker& l) { l.turn = glm::quat(0.0f, 0.0f, 0.0f, 0.0f); }, "field \"turn\""},
        {"an enum outside its names", [](Linker& l) { l.team = static_cast<Team>(7); },
         "field \"team\": expected one of \"RED\", \"BLUE\", \"YELLOW\", got 7"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        SceneManager::Reset();
        UnitTree tree;
        tree.linker->count = 3;  // listed before every failing field: copied
        tree.linker->price = 99;  // listed after them: not copied
        tree.linker->target = tree.arm;
        tree.armRecorder->label = "arm";
        // Comes after the common values, so the case adds its one bad field to an otherwise good
        // Linker.
        each.set(*tree.linker);

        auto [directError, direct] = CopyLoggingErrors(*tree.unit, FieldCopy::Direct);
        auto [jsonError, throughJson] = CopyLoggingErrors(*tree.unit, FieldCopy::ThroughJson);
        EXPECT_THAT(directError, ::testing::HasSubstr(each.error));
        EXPECT_THAT(directError, ::testing::HasSubstr("copy of \"Unit\": object \"Unit\" component \"Linker\""));
        // The entire message must match, not just the part listed in the case.
        EXPECT_EQ(directError, jsonError);
        EXPECT_EQ(Dump(*direct).dump(), Dump(*throughJson).dump());
        const Linker* copied = direct->GetComponent<Linker>();
        EXPECT_EQ(copied->count, 3);
        // Zero is the default of a new Linker; the source had 99.
        EXPECT_EQ(copied->price, 0u);
        EXPECT_EQ(copied->target, nullptr) << "references come after the values, which failed";
        EXPECT_EQ(direct->Find("Arm")->GetComponent<Recorder>()->label, "arm") << "the other components go on";
    }
}

TEST_F(TemplateCopies, AComponentReferencePointsAtTheSameSlotOfTheCopy) {
    UnitTree tree;
    // Arm now holds a Recorder in slot 0, a Linker in slot 1 and this Recorder in slot 2. A lookup
    // by type alone would find slot 0 for both references.
    Recorder* second = tree.arm->AddComponent<Recorder>();
    tree.linker->recorder = second;
    tree.linker->recorders = {tree.armRecorder, second};

    GameObject* copy = Instantiate(*tree.unit);
    const GameObject* arm = copy->Find("Arm");
    const Linker* copied = copy->GetComponent<Linker>();
    EXPECT_EQ(copied->recorder, arm->ComponentAt(2)) << "the second Recorder, not the first of its type";
    EXPECT_THAT(copied->recorders, ::testing::ElementsAre(arm->ComponentAt(0), arm->ComponentAt(2)));
}

TEST_F(TemplateCopies, ReferencesIntoAnotherTemplateAreKept) {
    Scene* scene = SceneManager::ActiveScene();
    auto hook = std::make_unique<GameObject>("Hook");
    // The plain pointers are taken before the move, since hook is empty afterwards. They are used
    // at the end to check that the copy refers to these very objects.
    GameObject* hookRoot = hook.get();
    Recorder* hookRecorder = hookRoot->AddComponent<Recorder>();
    scene->Templates().Add("Hook", std::move(hook));
    auto crane = std::make_unique<GameObject>("Crane");
    Linker* linker = crane->AddComponent<Linker>();
    linker->target = hookRoot;
    linker->recorder = hookRecorder;
    scene->Templates().Add("Crane", std::move(crane));

    // Only the Crane is copied. The Hook template is outside it, so the reference leads to the
    // template itself and no second Hook is made.
    const Linker* copied = Instantiate("Crane")->GetComponent<Linker>();
    EXPECT_EQ(copied->target, hookRoot);
    EXPECT_EQ(copied->recorder, hookRecorder);
}

// Base holds Tower and Cab, and Tower holds Jib, with Trolley below it, and Counterweight. One
// whole-tree dump compares everything, and the single checks after it name the parts that would be
// hardest to find in a long mismatch.
TEST_F(TemplateCopies, NestedChildrenKeepNamesOrderFlagsAndTransforms) {
    GameObject* base = GameObject::Create("Base");
    GameObject* tower = GameObject::Create("Tower", base);
    GameObject* jib = GameObject::Create("Jib", tower);
    GameObject* trolley = GameObject::Create("Trolley", jib);
    GameObject* counterweight = GameObject::Create("Counterweight", tower);
    GameObject* cab = GameObject::Create("Cab", base);
    jib->SetLocalPosition({0.0f, 10.0f, 0.0f});
    jib->SetLocalRotation(QuaternionFromEuler({0.0f, 45.0f, 0.0f}));
    trolley->SetLocalScale({2.0f, 1.0f, 0.5f});
    counterweight->SetActive(false);
    cab->layer = 3;
    Linker* trolleyLinker = trolley->AddComponent<Linker>();
    // Trolley comes before Counterweight and Cab when the tree is walked depth-first, so these
    // references point ahead to objects reached later, while Cab's points back to Trolley. Both
    // directions have to work.
    trolleyLinker->target = counterweight;
    trolleyLinker->targets = {cab, base, jib};
    counterweight->AddComponent<Recorder>()->label = "weight";
    Linker* cabLinker = cab->AddComponent<Linker>();
    cabLinker->SetEnabled(false);
    cabLinker->target = trolley;

    GameObject* copy = Instantiate(*base);
    ASSERT_EQ(copy->ChildCount(), 2u);
    EXPECT_EQ(copy->Child(0)->name, "Tower");
    EXPECT_EQ(copy->Child(1)->name, "Cab");
    ASSERT_EQ(copy->Child(0)->ChildCount(), 2u);
    EXPECT_EQ(copy->Child(0)->Child(1)->name, "Counterweight");
    EXPECT_EQ(Dump(*copy).dump(), Dump(*base).dump()) << "names, flags, layers, transforms, fields, references";

    GameObject* copiedTrolley = copy->Find("Tower/Jib/Trolley");
    const Linker* copiedLinker = copiedTrolley->GetComponent<Linker>();
    EXPECT_EQ(copiedLinker->target, copy->Find("Tower/Counterweight")) << "a cousin inside the copy";
    EXPECT_THAT(copiedLinker->targets, ::testing::ElementsAre(copy->Find("Cab"), copy, copy->Find("Tower/Jib")));
    EXPECT_EQ(copy->Find("Cab")->GetComponent<Linker>()->target, copiedTrolley);
    EXPECT_FALSE(copy->Find("Tower/Counterweight")->activeSelf());
    EXPECT_FALSE(copy->Find("Cab")->GetComponent<Linker>()->enabled());
    // World positions agree because the copy is a root like Base and has the same local transforms
    // all the way down.
    EXPECT_EQ(copiedTrolley->Position(), trolley->Position());
}

// The two watchers refer to each other, so whichever wakes first needs the other to exist already.
// This holds only if the entire tree is built and its references are set before the first Awake.
TEST_F(TemplateCopies, AwakeSeesEveryCopiedFieldAndReference) {
    GameObject* unit = GameObject::Create("Unit");
    GameObject* eye = GameObject::Create("Eye", unit);
    auto* first = unit->AddComponent<AwakeWatcher>();
    auto* second = eye->AddComponent<AwakeWatcher>();
    first->label = "unit";
    first->target = eye;
    second->label = "eye";
    second->target = unit;
    GameObject* parent = GameObject::Create("Parent");

    GameObject* copy = Instantiate(*unit, parent);
    // "Parent/" in the path shows that the copy was attached to its parent before it woke.
    EXPECT_EQ(copy->GetComponent<AwakeWatcher>()->seenAtAwake, "unit -> Parent/Unit/Eye");
    EXPECT_EQ(copy->Find("Eye")->GetComponent<AwakeWatcher>()->seenAtAwake, "eye -> Parent/Unit");
}

TEST_F(TemplateCopies, AFieldListedTwiceCopiesAsTheSceneLoaderReadsIt) {
    GameObject* source = GameObject::Create("Source");
    auto* twice = source->AddComponent<Twice>();
    twice->first = 1.0f;
    twice->second = 2.0f;
    // The source holds 1 and 2 under one key. The second listing overwrites the first, so both
    // fields of the copy read 2; a plain copy of each member would give 1 and 2 and differ from
    // the loader.
    for (FieldCopy method : {FieldCopy::Direct, FieldCopy::ThroughJson}) {
        const Twice* copied = TemplateLibrary::Copy(*source, nullptr, nullptr, nullptr, method)->GetComponent<Twice>();
        EXPECT_EQ(copied->first, 2.0f) << "the last listing's value";
        EXPECT_EQ(copied->second, 2.0f);
    }
}

TEST_F(TemplateCopies, AnUnknownTemplateGivesNullAndALogLine) {
    // A missing name is reported by the null result and the log, not by an exception, so callers
    // have to check the pointer.
    EXPECT_EQ(Instantiate("Nothing"), nullptr);
    EXPECT_TRUE(Log::RecentContains("no template \"Nothing\""));
}

// Scene objects made from a template: "template" in place of components and children.
constexpr const char* kMadeFromTemplate = R"({
  "templates": {
    "Crane": {"components": [{"type": "Linker", "speed": 2.5, "target": "./Arm", "targets": [".", "World/Boat"]}],
              "children": [{"name": "Arm", "position": [0, 4, 0], "components": [{"type": "Recorder", "label": "arm"}]}]}
  },
  "objects": [
    {"name": "World", "children": [{"name": "Boat", "components": [{"type": "Recorder", "label": "boat"}]}]},
    {"name": "CraneA", "template": "Crane", "position": [1, 2, 3], "active": false},
    {"name": "CraneB", "template": "Crane"},
    {"name": "Watcher", "components": [{"type": "Linker", "target": "CraneA/Arm", "recorder": "CraneB/Arm"}]}
  ]
})";

TEST_F(TemplateCopies, ASceneObjectMadeFromATemplateHasItsOwnCopyAndKeepsItsPlace) {
    // LoadText hands the scene to the test, so objects are looked up through this scene and not
    // through SceneManager.
    std::unique_ptr<Scene> scene = SceneLoader::LoadText(kMadeFromTemplate, "inline.json");
    GameObject* boat = scene->FindPath("World/Boat");
    // Two objects from one template: each arm and crane found here must be the object's own, so a
    // reference leading into the other crane would fail.
    for (const char* name : {"CraneA", "CraneB"}) {
        GameObject* crane = scene->FindPath(name);
        ASSERT_NE(crane, nullptr) << name;
        GameObject* arm = crane->Find("Arm");
        ASSERT_NE(arm, nullptr) << name;
        EXPECT_EQ(arm->localPosition(), glm::vec3(0, 4, 0)) << name;
        EXPECT_EQ(arm->GetComponent<Recorder>()->label, "arm") << name;
        auto* linker = crane->GetComponent<Linker>();
        ASSERT_NE(linker, nullptr) << name;
        EXPECT_FLOAT_EQ(linker->speed, 2.5f) << name;
        EXPECT_EQ(linker->target, arm) << name << ": a reference inside the template leads into this object";
        ASSERT_EQ(linker->targets.size(), 2u) << name;
        EXPECT_EQ(linker->targets[0], crane) << name << ": the template's root is the object itself";
        EXPECT_EQ(linker->targets[1], boat) << name << ": outside the template: kept";
    }
    GameObject* craneA = scene->FindPath("CraneA");
    // Position and active flag come from the scene object's entry, while the components and
    // children come from the template. CraneB gives neither and stays active.
    EXPECT_EQ(craneA->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_FALSE(craneA->activeSelf());
    EXPECT_TRUE(scene->FindPath("CraneB")->activeSelf());

    auto* watcher = scene->FindPath("Watcher")->GetComponent<Linker>();
    EXPECT_EQ(watcher->target, scene->FindPath("CraneA/Arm")) << "the scene's paths reach inside such objects";
    // The file names only the object, "CraneB/Arm"; the field's type picks the Recorder on it.
    EXPECT_EQ(watcher->recorder, scene->FindPath("CraneB/Arm")->GetComponent<Recorder>());
    EXPECT_EQ(scene->Template("Crane")->GetComponent<Linker>()->target, scene->Template("Crane")->Find("Arm"))
        << "the template itself is untouched";
}

TEST_F(TemplateCopies, AnObjectMadeFromATemplateThatCannotBeIsAnError) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"name": "C", "template": "Boom"})",
         "object \"C\" field \"template\": expected the name of a template of this scene (Crane), got \"Boom\""},
        {R"({"name": "C", "template": 3})", "object \"C\" field \"template\": expected the name of a template"},
        {R"({"name": "C", "template": "Crane", "components": [{"type": "Counter"}]})",
         "object \"C\" field \"components\": an object made from a template takes its components and children from it"},
        {R"({"name": "C", "template": "Crane", "children": [{"name": "D"}]})",
         "object \"C\" field \"children\": an object made from a template"},
    };
    for (const auto& [object, message] : cases) {
        // Puts the case's object into a scene whose one template, Crane, has a single child, so
        // the case's own entry is the only thing wrong with it.
        const std::string text = std::string(R"({"templates": {"Crane": {"children": [{"name": "Arm"}]}}, "objects": [)") +
                                 object + "]}";
        std::string error = "(loaded without error)";
        try {
            SceneLoader::LoadText(text, "inline.json");
        } catch (const SceneError& e) {
            error = e.what();
        }
        EXPECT_THAT(error, ::testing::HasSubstr(message)) << object;
    }
    // The last case is apart from the table because the bad entry sits inside a template: Yard's
    // child C asks to be made from Crane, which is refused although Crane exists.
    std::string error = "(loaded without error)";
    try {
        SceneLoader::LoadText(R"({"templates": {"Crane": {"children": [{"name": "Arm"}]},
                                                "Yard": {"children": [{"name": "C", "template": "Crane"}]}}})",
                              "inline.json");
    } catch (const SceneError& e) {
        error = e.what();
    }
    EXPECT_THAT(error, ::testing::HasSubstr("field \"template\": only a scene object can be made from a template"));
}

}  // namespace
}  // namespace bw::scene_testing
