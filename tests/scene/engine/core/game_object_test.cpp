// Objects: the transform and its cached world matrix, the hierarchy, lookups.

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/epsilon.hpp>

#include "tests/scene/engine/core/scene_test_components.h"

namespace bw::scene_testing {
namespace {

// Checks the transform arithmetic, the parent links and the lookups of GameObject, largely against
// matrices worked out here with glm. Local position, rotation and scale are the inputs; Position
// and LocalToWorld derive world values from them and the parents, and may answer from a cache.
// Several tests therefore mix setters and questions in varying order, since a stale cache shows
// only after certain sequences. Where results are compared bit by bit, the test must multiply in
// the same grouping as the engine, because float products are not associative. The later tests
// cover reparenting, paths and lookup by component type.
class Objects : public SceneTest {};

::testing::AssertionResult Near(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-4f) {
    // The comparison is a strict less-than on each axis, so a NaN on either side fails, and so do
    // two equal infinities, whose difference is NaN.
    if (glm::all(glm::epsilonEqual(actual, expected, tolerance))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") != ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST_F(Objects, WorldTransformComposesTheParents) {
    GameObject* deck = GameObject::Create("Deck");
    deck->SetLocalPosition({10.0f, 0.0f, 0.0f});
    deck->SetLocalEulerAngles({0.0f, 90.0f, 0.0f});
    deck->SetLocalScale(glm::vec3(2.0f));
    GameObject* girder = GameObject::Create("Girder", deck);
    girder->SetLocalPosition({1.0f, 0.0f, 0.0f});

    // Scale first: (1, 0, 0) becomes (2, 0, 0). The yaw of 90 takes +X to -Z, giving (0, 0, -2),
    // and the deck's position adds 10 on x.
    EXPECT_TRUE(Near(girder->Position(), {10.0f, 0.0f, -2.0f}));
    EXPECT_TRUE(Near(girder->Forward(), {1.0f, 0.0f, 0.0f})) << "+Z turned 90 degrees about +Y";
    EXPECT_TRUE(Near(girder->LossyScale(), glm::vec3(2.0f)));
    EXPECT_TRUE(Near(deck->InverseTransformPoint(girder->Position()), {1.0f, 0.0f, 0.0f}));

    // The questions above have already derived the girder's world values, and only the deck is
    // touched now. The girder must notice a change made to another object.
    deck->SetLocalPosition({0.0f, 5.0f, 0.0f});
    EXPECT_TRUE(Near(girder->Position(), {0.0f, 5.0f, -2.0f})) << "the cached matrix follows the parent";

    // The world position has to be converted into the deck's space before it is stored, so this
    // covers the inverse direction under a turned and scaled parent.
    girder->SetPosition({3.0f, 3.0f, 3.0f});
    EXPECT_TRUE(Near(girder->Position(), {3.0f, 3.0f, 3.0f}));
}

// The world matrix is glm's T * R * S below the parent's, to the bit, and stays right as the
// parent moves; a child placed by world position reads back what that gives.
TEST_F(Objects, WorldMatricesAreGlmsProductsAndFollowTheParent) {
    GameObject* deck = GameObject::Create("Deck");
    GameObject* girder = GameObject::Create("Girder", deck);
    GameObject* rivet = GameObject::Create("Rivet", girder);
    // Rebuilt from the stored quaternion, not from the Euler angles passed in, so the angle
    // conversion can't cause a difference.
    auto local = [](const GameObject& object) {
        return glm::translate(glm::mat4(1.0f), object.localPosition()) * glm::mat4_cast(object.localRotation()) *
               glm::scale(glm::mat4(1.0f), object.localScale());
    };
    // Compares bytes because == treats 0.0 and -0.0 as equal; here a flipped sign of zero must
    // count as a difference.
    auto sameBits = [](const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };

    // The girder receives the same values in each step while the deck moves and turns (yaw 0, 30,
    // 60), so from the second step on its new matrix is due to the parent alone.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        deck->SetLocalPosition({10.0f - step, -0.0f, 2.5f * step});
        deck->SetLocalEulerAngles({0.0f, 30.0f * step, 0.0f});
        girder->SetLocalPosition({1.0f, 0.25f, -0.0f});
        girder->SetLocalScale({-1.0f, 2.0f, 0.5f});
        rivet->SetLocalEulerAngles({15.0f, 0.0f, 90.0f});
        const glm::mat4 deckWorld = local(*deck);
        // The local matrix is finished before the parent's is applied. Multiplying parent * T * R
        // * S from the left instead could change the last bits and fail the comparison.
        const glm::mat4 girderWorld = deckWorld * local(*girder);
        EXPECT_TRUE(sameBits(deck->LocalToWorld(), deckWorld));
        EXPECT_TRUE(sameBits(girder->LocalToWorld(), girderWorld));
        EXPECT_TRUE(sameBits(rivet->LocalToWorld(), girderWorld * local(*rivet)));

        // This changes the rivet's local position for the following steps too; the expectations
        // there read it back through local().
        rivet->SetPosition({4.0f, 5.0f, 6.0f});
        EXPECT_EQ(rivet->localPosition(), glm::vec3(glm::inverse(girderWorld) * glm::vec4(4.0f, 5.0f, 6.0f, 1.0f)))
            << "placed through the parent's inverse, kept while the parent stands still";
    }
}

// A moved object's place, asked before its matrix is made again, is the translation of the
// matrix made from the same values to the bit: zeros of either sign, tiny and huge coordinates,
// turned and mirrored parents, and non-finite values (which take the matrix itself).
TEST_F(Objects, PlaceOfAMovedObjectIsItsWorldMatrixTranslationToTheBit) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    GameObject* deck = GameObject::Create("Deck");
    GameObject* worker = GameObject::Create("Worker", deck);
    GameObject* loose = GameObject::Create("Loose");
    // 1.0e-40f lies below the smallest normal float, and infinity times a zero matrix entry gives
    // NaN, so both extremes of the arithmetic are reached.
    const float coordinates[] = {0.0f, -0.0f, 1.0f, -3.5f, 1.0e-40f, -2.0e30f, 123.456f, kInfinity};
    const glm::vec3 deckTurns[] = {glm::vec3(0.0f), {0.0f, 30.0f, 0.0f}, {15.0f, -120.0f, 90.0f}};
    const glm::vec3 deckScales[] = {glm::vec3(1.0f), {-1.0f, 2.0f, 0.5f}};
    const glm::vec3 workerTurns[] = {glm::vec3(0.0f), {0.0f, 75.0f, 0.0f}};
    // A fixed seed repeats the same sequence of draws, so a failure can be reproduced.
    std::mt19937 random(11);
    for (const glm::vec3& deckTurn : deckTurns) {
        for (const glm::vec3& deckScale : deckScales) {
            deck->SetLocalEulerAngles(deckTurn);
            deck->SetLocalScale(deckScale);
            deck->SetLocalPosition({-7.0f, 0.0f, 2.5f});
            for (int round = 0; round < 200; ++round) {
                const glm::vec3 place(coordinates[random() % std::size(coordinates)],
                                      coordinates[random() % std::size(coordinates)],
                                      coordinates[random() % std::size(coordinates)]);
                // The worker has a parent and the other object has none, so both ways of deriving
                // a place are tried with the same coordinates.
                for (GameObject* object : {worker, loose}) {
                    object->SetLocalEulerAngles(workerTurns[random() % std::size(workerTurns)]);
                    object->SetLocalPosition(place);
                    // Position must be asked before LocalToWorld. In the other order the matrix
                    // would already be made, and the place could simply be read from it, leaving
                    // nothing to compare.
                    const glm::vec3 asked = object->Position();
                    const glm::vec3 fromMatrix(object->LocalToWorld()[3]);
                    for (int axis = 0; axis < 3; ++axis) {
                        // NaNs may differ in sign and payload, so two of them count as a match;
                        // other values must agree in each bit.
                        const bool bothNaN = std::isnan(asked[axis]) && std::isnan(fromMatrix[axis]);
                        ASSERT_TRUE(bothNaN || std::memcmp(&asked[axis], &fromMatrix[axis], sizeof(float)) == 0)
                            << object->name << " round " << round << " axis " << axis << ": " << asked[axis]
                            << " vs " << fromMatrix[axis];
                    }
                }
            }
        }
    }
}

// The place asked of a moved object is kept until it or any ancestor moves again, however
// the moves and questions interleave.
TEST_F(Objects, AKeptPlaceFollowsEveryLaterMoveOfTheObjectOrItsAncestors) {
    GameObject* deck = GameObject::Create("Deck");
    GameObject* girder = GameObject::Create("Girder", deck);
    GameObject* rivet = GameObject::Create("Rivet", girder);
    GameObject* const objects[] = {deck, girder, rivet};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    for (int step = 0; step < 2000; ++step) {
        GameObject* object = objects[random() % 3];
        // One draw in four moves nothing, so a question is also repeated with the earlier answer
        // still valid.
        switch (random() % 4) {
            case 0: object->SetLocalPosition({coordinate(random), coordinate(random), coordinate(random)}); break;
            case 1: object->SetLocalEulerAngles({0.0f, 10.0f * coordinate(random), 0.0f}); break;
            case 2: object->SetPosition({coordinate(random), coordinate(random), coordinate(random)}); break;
            default: break;
        }
        // Drawn independently of the moved object, so the one asked may be the moved one, its
        // descendant or its ancestor.
        GameObject* asked = objects[random() % 3];
        const glm::vec3 place = asked->Position();
        // Asking for the matrix brings it up to date, so it's done in only about a third of the
        // steps. Otherwise the state in which a place is known but the matrix is stale would
        // hardly occur.
        if (random() % 3 == 0) {
            const glm::vec3 fromMatrix(asked->LocalToWorld()[3]);
            ASSERT_EQ(std::memcmp(&place, &fromMatrix, sizeof(place)), 0) << asked->name << " step " << step;
        }
        // From the local values alone, touching no cache.
        glm::mat4 world(1.0f);
        // The array runs from parent to child, so after each factor the product is that object's
        // world matrix. For the girder the check comes after two factors, deck and girder;
        // reordering the array would break this.
        for (GameObject* each : objects) {
            world = world * (glm::translate(glm::mat4(1.0f), each->localPosition()) *
                             glm::mat4_cast(each->localRotation()) * glm::scale(glm::mat4(1.0f), each->localScale()));
            if (each == asked) {
                ASSERT_TRUE(Near(place, glm::vec3(world[3]))) << asked->name << " step " << step;
            }
        }
    }
}

// Setting the value an object already holds keeps its cached matrix; any other bits, a
// negative zero included, make it again, and a parent's move still reaches the child.
TEST_F(Objects, SettingTheHeldValueKeepsTheMatrixAndAnyOtherValueRemakesIt) {
    GameObject* deck = GameObject::Create("Deck");
    GameObject* machine = GameObject::Create("Machine", deck);
    deck->SetLocalEulerAngles({0.0f, 30.0f, 0.0f});
    machine->SetLocalPosition({2.0f, 0.0f, 1.0f});
    // A y scale of zero prepares the negative zero below: -0.0 == 0.0 is true, so a setter that
    // compared with == would miss that change.
    machine->SetLocalScale({1.0f, 0.0f, 1.0f});
    const glm::vec3 before = machine->Position();

    machine->SetLocalPosition({2.0f, 0.0f, 1.0f});
    EXPECT_EQ(machine->Position(), before);

    deck->SetLocalPosition({5.0f, 0.0f, 0.0f});
    // The held value is set again just after the parent moved. Skipping the work is right for the
    // local value, but it must not make the outdated world matrix pass for current.
    machine->SetLocalPosition({2.0f, 0.0f, 1.0f});
    EXPECT_TRUE(Near(machine->Position(), before + glm::vec3(5.0f, 0.0f, 0.0f))) << "the parent moved";

    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes build on one another in this order; the rotation case still has the new position
    // and the negative zero scale.
    const Change changes[] = {
        {"position", [&] { machine->SetLocalPosition({3.0f, 0.0f, 1.0f}); }},
        {"negative zero scale", [&] { machine->SetLocalScale({1.0f, -0.0f, 1.0f}); }},
        {"rotation", [&] { machine->SetLocalEulerAngles({0.0f, 90.0f, 0.0f}); }},
    };
    for (const Change& change : changes) {
        change.apply();
        // The local values are read after the change, so the expected matrix includes it.
        const glm::mat4 expected = deck->LocalToWorld() *
                                   (glm::translate(glm::mat4(1.0f), machine->localPosition()) *
                                    glm::mat4_cast(machine->localRotation()) *
                                    glm::scale(glm::mat4(1.0f), machine->localScale()));
        EXPECT_EQ(std::memcmp(&machine->LocalToWorld(), &expected, sizeof(expected)), 0) << change.name;
    }
}

TEST_F(Objects, SetParentKeepsTheWorldPlaceOrTheLocalValues) {
    GameObject* left = GameObject::Create("Left");
    left->SetLocalPosition({-5.0f, 0.0f, 0.0f});
    left->SetLocalEulerAngles({0.0f, 0.0f, 45.0f});
    GameObject* right = GameObject::Create("Right");
    right->SetLocalPosition({5.0f, 0.0f, 0.0f});
    GameObject* car = GameObject::Create("Car", left);
    car->SetLocalPosition({1.0f, 0.0f, 0.0f});
    glm::vec3 world = car->Position();
    glm::vec3 forward = car->Forward();

    // The car stands at about (-4.29, 0.71, 0), its one unit turned by the 45 degree roll. Under
    // the right parent at x = 5 its local position must become about (-9.29, 0.71, 0) for that
    // place to hold.
    car->SetParent(right);
    EXPECT_TRUE(Near(car->Position(), world));
    EXPECT_TRUE(Near(car->Forward(), forward));

    glm::vec3 local = car->localPosition();
    // With false the local values are carried over untouched, hence the exact comparison, and the
    // world place changes with the new parent.
    car->SetParent(left, false);
    EXPECT_EQ(car->localPosition(), local);
    EXPECT_TRUE(Near(car->Position(), left->TransformPoint(local)));

    world = car->Position();
    car->SetParent(nullptr);
    EXPECT_EQ(car->Parent(), nullptr);
    // The car joins the end of the root objects, after Left at 0 and Right at 1.
    EXPECT_EQ(car->SiblingIndex(), 2);
    EXPECT_TRUE(Near(car->Position(), world));
}

TEST_F(Objects, AnObjectCannotMoveIntoItsOwnSubtree) {
    GameObject* top = GameObject::Create("Top");
    GameObject* below = GameObject::Create("Below", top);
    // Allowing this would close a loop of parents, and a walk up to the root would never end. The
    // call leaves both links as they were.
    top->SetParent(below);
    EXPECT_EQ(top->Parent(), nullptr);
    EXPECT_EQ(below->Parent(), top);
}

TEST_F(Objects, EulerAnglesRoundTrip) {
    // Pitch stays short of 90 degrees: there yaw and roll turn about the same axis, and the angles
    // can't be recovered uniquely. The case at 89 comes close.
    const glm::vec3 cases[] = {{0, 0, 0}, {0, 90, 0}, {30, 45, 60}, {-20, 170, 5}, {89, -60, -120}};
    for (const glm::vec3& degrees : cases) {
        glm::quat rotation = QuaternionFromEuler(degrees);
        EXPECT_TRUE(Near(EulerFromQuaternion(rotation), degrees, 1e-3f)) << degrees.x << " " << degrees.y << " " << degrees.z;
    }
    // Z first, then X, then Y: a roll of 90 takes +Y to -X, a yaw of 90 then takes -X to +Z.
    glm::vec3 up = QuaternionFromEuler({0.0f, 90.0f, 90.0f}) * glm::vec3(0.0f, 1.0f, 0.0f);
    EXPECT_TRUE(Near(up, {0.0f, 0.0f, 1.0f}));
}

TEST_F(Objects, PathsAndLookups) {
    GameObject* bridge = GameObject::Create("Bridge");
    GameObject* girdersA = GameObject::Create("Girders", bridge);
    GameObject* girdersB = GameObject::Create("Girders", bridge);
    GameObject* g7 = GameObject::Create("G7", girdersB);
    girdersA->SetActive(false);
    g7->AddComponent<Counter>();

    EXPECT_EQ(g7->Path(), "Bridge/Girders/G7");
    // The search has to go on after the first Girders turns out to have no G7; settling on the
    // first match for each name would return null.
    EXPECT_EQ(bridge->Find("Girders/G7"), g7) << "the second Girders holds it";
    EXPECT_EQ(bridge->FindChild("Girders"), girdersA);
    EXPECT_EQ(bridge->Find("Girders/G8"), nullptr);
    EXPECT_EQ(SceneManager::FindPath("Bridge/Girders/G7"), g7);
    EXPECT_EQ(SceneManager::Find("G7"), g7);
    EXPECT_EQ(SceneManager::Find("Girders"), girdersA) << "inactive objects are found too";
    EXPECT_EQ(SceneManager::FindObjectOfType<Counter>(), g7->GetComponent<Counter>());
    EXPECT_EQ(bridge->GetComponentInChildren<Counter>(), g7->GetComponent<Counter>());

    g7->SetParent(girdersA);
    EXPECT_EQ(bridge->GetComponentInChildren<Counter>(), nullptr) << "inactive objects are skipped unless asked";
    EXPECT_NE(bridge->GetComponentInChildren<Counter>(true), nullptr);
    // Its own switch is still on, but an inactive ancestor switches it off in the hierarchy.
    EXPECT_FALSE(g7->activeInHierarchy());
    EXPECT_TRUE(g7->activeSelf());
}

// Types for lookups by type: a component type with a subtype, a base that is no component,
// and a component that is not its type's first base.
class Vehicle : public Component {
public:
    const char* TypeName() const override { return "Vehicle"; }
};
class Truck : public Vehicle {
public:
    const char* TypeName() const override { return "Truck"; }
};
// Has no link to Component, so finding it on an object takes a cast across to another base of the
// complete type. The value of load shows whether the resulting pointer really reaches a Cargo.
class Cargo {
public:
    virtual ~Cargo() = default;
    int load = 7;
};
class CargoTruck : public Truck, public Cargo {
public:
    const char* TypeName() const override { return "CargoTruck"; }
};
// With Cargo as the first base, the Component part usually sits at an offset inside the object. A
// lookup that reused the Component address unchanged would hand out a wrong Crate pointer.
class Crate : public Cargo, public Component {
public:
    const char* TypeName() const override { return "Crate"; }
};

TEST_F(Objects, LookupsByTypeFindSubtypesAndMissTheRest) {
    GameObject* yard = GameObject::Create("Yard");
    // The order of these additions decides the results: a lookup gives the first component that
    // fits, so Vehicle finds the plain one and Cargo finds the CargoTruck before the Crate.
    Counter* counter = yard->AddComponent<Counter>();
    Vehicle* vehicle = yard->AddComponent<Vehicle>();
    CargoTruck* cargoTruck = yard->AddComponent<CargoTruck>();
    Crate* crate = yard->AddComponent<Crate>();

    for (int round = 0; round < 2; ++round) {  // the second round answers from what the first learned
        SCOPED_TRACE(round);
        EXPECT_EQ(yard->GetComponent<Counter>(), counter);
        EXPECT_EQ(yard->GetComponent<Vehicle>(), vehicle);
        EXPECT_EQ(yard->GetComponent<Truck>(), cargoTruck);
        EXPECT_EQ(yard->GetComponent<CargoTruck>(), cargoTruck);
        // A miss is asked twice as well, so a remembered "not found" is covered along with
        // remembered hits.
        EXPECT_EQ(yard->GetComponent<Recorder>(), nullptr);
        EXPECT_THAT(yard->GetComponents<Vehicle>(), ::testing::ElementsAre(vehicle, cargoTruck));
        ASSERT_EQ(yard->GetComponent<Crate>(), crate);
        EXPECT_EQ(yard->GetComponent<Crate>()->load, 7) << "a component that is not its type's first base";
        ASSERT_EQ(yard->GetComponent<Cargo>(), static_cast<Cargo*>(cargoTruck)) << "a base that is no component";
        EXPECT_EQ(yard->GetComponent<Cargo>()->load, 7);
        // Asking a component searches the object it belongs to, so it finds its neighbours.
        EXPECT_EQ(cargoTruck->GetComponent<Counter>(), counter);
    }
}

TEST_F(Objects, AddComponentByTypeName) {
    GameObject* object = GameObject::Create("Holder");
    EXPECT_NE(dynamic_cast<Counter*>(object->AddComponent("Counter")), nullptr);
    // An unknown name is reported by null and a log entry, so callers have to check the result.
    EXPECT_EQ(object->AddComponent("Nope"), nullptr);
    EXPECT_TRUE(Log::RecentContains("unknown component type \"Nope\""));
    EXPECT_TRUE(ComponentRegistry::Has("Linker"));
    std::vector<std::string> names = ComponentRegistry::TypeNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
}  // namespace bw::scene_testing
