/*
 * Keeps a tree of named objects that own their components and children, and derives from it which
 * objects are active and where each stands in the world. A root has no parent and is held by an
 * ObjectSet, whose live flag gates the activity of the whole tree. Changes travel downwards:
 * activity at once, through component hooks, and transforms as dirty marks that the getters settle
 * later by computing matrices from the topmost dirty ancestor down. Moving an object to another
 * owner therefore has to redo both. Copying and destruction are handed on to TemplateLibrary and
 * SceneManager.
 */
#include "engine/core/game_object.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/template_library.h"

namespace bw {

GameObject::GameObject(std::string name) : name(std::move(name)) {}

// Children are held by owning pointers, so deleting an object deletes the whole tree below it.
GameObject::~GameObject() = default;

// The returned pointer does not own the object; the parent's list or the active scene's roots do.
// Without a parent there must be an active scene, since its pointer is dereferenced at once.
GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(std::move(name));
    GameObject* created = object.get();
    if (parent) {
        parent->AdoptChild(std::move(object));
    } else {
        SceneManager::AdoptRoot(*SceneManager::ActiveScene(), std::move(object));
    }
    return created;
}

// ---------------------------------------------------------------------------------------------
// Active state

void GameObject::SetActive(bool active) {
    if (active == isActiveSelf) {
        return;
    }
    // Under an inactive parent this only records the wish: the refresh finds the hierarchy state
    // still false and runs no hooks. They run when the parent becomes active.
    isActiveSelf = active;
    RefreshActiveState();
}

void GameObject::RefreshActiveState() {
    bool shouldBeActive = isActiveSelf;
    if (parent) {
        shouldBeActive = shouldBeActive && parent->isActiveInHierarchy;
    } else {
        // A root that no set holds counts as inactive, whatever its own flag says.
        shouldBeActive = shouldBeActive && home && home->live;
    }
    // Descendants take only this result from above, so when it is unchanged the walk can stop
    // here.
    if (shouldBeActive == isActiveInHierarchy) {
        return;
    }
    // Stored before the hooks run, because Attach, the children's refresh and a nested SetActive
    // all read it.
    isActiveInHierarchy = shouldBeActive;

    // Hooks may add or remove components and children, or switch this object again; walk by
    // index and stop when the state this pass is for no longer holds.
    for (size_t i = 0; i < components.size() && isActiveInHierarchy == shouldBeActive; ++i) {
        Component* component = components[i].get();
        if (shouldBeActive) {
            component->OnObjectActivated();
        } else {
            component->OnObjectDeactivated();
        }
    }
    // A hook that moves children shifts the list; then start over (children already done
    // are left as they are).
    for (size_t i = 0; i < children.size() && isActiveInHierarchy == shouldBeActive;) {
        GameObject* child = children[i].get();
        child->RefreshActiveState();
        // With children A, B, C, if A's hook moves A away, B slides into slot 0. The slot no
        // longer holds A, so the walk restarts instead of stepping past B. Children already
        // switched return at once from their refresh.
        if (i < children.size() && children[i].get() == child) {
            ++i;
        } else {
            i = 0;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Components

Component* GameObject::Attach(Component* component) {
    // The owner is set before the component can be activated, so its hook can already reach the
    // object. The list takes ownership of the raw pointer.
    component->owner = this;
    component->destroyPending = destroyPending;  // added to a dying object: never wakes
    components.emplace_back(component);
    // On an inactive object the hook waits until RefreshActiveState turns the object on.
    if (isActiveInHierarchy) {
        component->OnObjectActivated();
    }
    return component;
}

Component* GameObject::AddComponent(std::string_view typeName) {
    Component* component = ComponentRegistry::Create(typeName);
    if (!component) {
        Log::Errorf("AddComponent on \"{}\": unknown component type \"{}\"", Path(), typeName);
        return nullptr;
    }
    return Attach(component);
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

GameObject* GameObject::Root() {
    GameObject* root = this;
    while (root->parent) {
        root = root->parent;
    }
    return root;
}

// Only a root carries a home; it is cleared when an object gets a parent, so the answer has to be
// fetched from the top. Null when no set holds the tree.
ObjectSet* GameObject::RootSet() const {
    const GameObject* root = this;
    while (root->parent) {
        root = root->parent;
    }
    return root->home;
}

Scene* GameObject::scene() const {
    ObjectSet* set = RootSet();
    return set ? set->scene : nullptr;
}

bool GameObject::IsTemplate() const {
    ObjectSet* set = RootSet();
    return set && set->holdsTemplates;
}

// Strict: an object is not a child of itself, which is why SetParent tests that case separately.
bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* above = parent; above; above = above->parent) {
        if (above == &ancestor) {
            return true;
        }
    }
    return false;
}

// Looks only above; the object's own pending flag does not count.
bool GameObject::IsAncestorPendingDestroy() const {
    for (const GameObject* above = parent; above; above = above->parent) {
        if (above->destroyPending) {
            return true;
        }
    }
    return false;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    GameObject* adopted = child.get();
    adopted->parent = this;
    // An object has either a parent or a home, never both; RootSet and ReleaseFromOwner rely on
    // it.
    adopted->home = nullptr;
    children.push_back(std::move(child));
    adopted->MarkTransformDirty();
    if (destroyPending) {
        SceneManager::MarkForRemoval(adopted);  // added to a dying tree: goes with it, never wakes
    }
    adopted->RefreshActiveState();
}

// Takes the object out of whichever list owns it and returns the owning pointer, or null if no
// list held it. The caller must keep the result, because dropping it deletes the object. Parent
// and home are cleared in both cases.
std::unique_ptr<GameObject> GameObject::ReleaseFromOwner() {
    std::vector<std::unique_ptr<GameObject>>* owners = nullptr;
    if (parent) {
        owners = &parent->children;
    } else if (home) {
        owners = &home->roots;
    }
    std::unique_ptr<GameObject> self;
    if (owners) {
        auto found = std::find_if(owners->begin(), owners->end(),
                                  [this](const std::unique_ptr<GameObject>& each) { return each.get() == this; });
        if (found != owners->end()) {
            // Moved out before the erase; erasing a slot that still owned the object would delete
            // it in the middle of its own method.
            self = std::move(*found);
            owners->erase(found);
        }
    }
    parent = nullptr;
    home = nullptr;
    return self;
}

// A null newParent makes the object a root of the set its tree already belongs to. Without
// keepWorldPosition the local values stay as they are, so the object's place in the world follows
// the new parent.
void GameObject::SetParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent) {
        return;
    }
    if (destroyPending) {
        Log::Warningf("SetParent on \"{}\", which is being destroyed, is ignored", Path());
        return;
    }
    // Refuses a cycle, which would make the loops that climb the parents run forever.
    if (newParent == this || (newParent && newParent->IsChildOf(*this))) {
        Log::Errorf("\"{}\" cannot become a child of \"{}\", which is inside it", Path(), newParent->Path());
        return;
    }
    // Has to be read before ReleaseFromOwner, which cuts the link to the root and clears home.
    ObjectSet* set = RootSet();
    if (!newParent && !set) {
        return;  // an object that belongs to nothing has no root to move to
    }

    // Sampled while the old ancestors are still linked; after the move the same getters would
    // answer relative to the new parent.
    glm::vec3 worldPosition = Position();
    glm::quat worldRotationBefore = Rotation();
    glm::vec3 worldScale = LossyScale();

    std::unique_ptr<GameObject> self = ReleaseFromOwner();
    if (!self) {
        return;
    }
    if (newParent) {
        parent = newParent;
        newParent->children.push_back(std::move(self));
    } else {
        home = set;
        set->roots.push_back(std::move(self));
    }
    // Needed even when the setters below run: they return early if a local value comes out bit for
    // bit the same, and the matrix of the old parent would remain.
    MarkTransformDirty();
    if (parent && parent->destroyPending) {
        SceneManager::MarkForRemoval(this);
    }

    if (keepWorldPosition) {
        SetPosition(worldPosition);
        SetRotation(worldRotationBefore);
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        glm::vec3 scale = localScaleValue;
        for (int axis = 0; axis < 3; ++axis) {
            if (parentScale[axis] != 0.0f) {
                // World scale 6 under a parent of scale 2 gives local scale 3. An axis on which
                // the parent's scale is 0 cannot be divided and keeps its local value.
                scale[axis] = worldScale[axis] / parentScale[axis];
            }
        }
        SetLocalScale(scale);
    }
    // Comes last so that hooks see the object at its final place.
    RefreshActiveState();
}

// Also 0 for an object that no list holds, so 0 alone does not prove that it is first.
int GameObject::SiblingIndex() const {
    const std::vector<std::unique_ptr<GameObject>>* siblings =
        parent ? &parent->children : (home ? &home->roots : nullptr);
    if (!siblings) {
        return 0;
    }
    for (size_t i = 0; i < siblings->size(); ++i) {
        if ((*siblings)[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

void GameObject::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<GameObject>>* siblings =
        parent ? &parent->children : (home ? &home->roots : nullptr);
    if (!siblings || siblings->empty()) {
        return;
    }
    int from = SiblingIndex();
    // Out-of-range indices go to the nearest end: with four siblings, -1 becomes 0 and 9 becomes
    // 3.
    int to = std::clamp(index, 0, static_cast<int>(siblings->size()) - 1);
    if (from < to) {
        // Moving A to index 2 in A, B, C, D gives B, C, A, D; the siblings passed over keep their
        // order.
        std::rotate(siblings->begin() + from, siblings->begin() + from + 1, siblings->begin() + to + 1);
    } else if (from > to) {
        // Moving D to index 1 in A, B, C, D gives A, D, B, C.
        std::rotate(siblings->begin() + to, siblings->begin() + from, siblings->begin() + from + 1);
    }
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (const auto& child : children) {
        if (child->name == childName) {
            return child.get();
        }
    }
    return nullptr;
}

namespace {

// Follows path below object, trying every child of a matching name (depth-first).
GameObject* FindBelow(const GameObject& object, std::string_view path) {
    // "Arm/Hand" splits into head "Arm" and rest "Hand"; without a slash the head is the whole
    // path. If the first "Arm" has no "Hand", the loop goes on to the next child named "Arm".
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        GameObject* child = object.Child(i);
        if (child->name != head) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return child;
        }
        if (GameObject* found = FindBelow(*child, rest)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

// The search starts at the children, so the path must not begin with this object's own name,
// unlike what Path() returns.
GameObject* GameObject::Find(std::string_view path) const {
    if (path.empty()) {
        return nullptr;
    }
    return FindBelow(*this, path);
}

std::string GameObject::Path() const {
    std::string path = name;
    for (const GameObject* above = parent; above; above = above->parent) {
        path = above->name + "/" + path;
    }
    return path;
}

// ---------------------------------------------------------------------------------------------
// Transform

glm::quat QuaternionFromEuler(const glm::vec3& degrees) {
    glm::vec3 radians = glm::radians(degrees);
    // The angles combine as Y * X * Z: a vector is turned about Z first, then X, then Y.
    return glm::quat_cast(glm::eulerAngleYXZ(radians.y, radians.x, radians.z));
}

// Returns one set of angles for the rotation, not necessarily the one it was made from: pitch
// stays within -90 to 90, so a pitch of 100 comes back as 80 with yaw and roll turned by 180.
glm::vec3 EulerFromQuaternion(const glm::quat& rotation) {
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), yaw, pitch, roll);
    return glm::degrees(glm::vec3(pitch, yaw, roll));
}

void GameObject::MarkTransformDirty() {
    // A dirty object's descendants are all dirty already: a child's matrix is only computed
    // after its parent's, so no object is clean below a dirty one. Nor does any keep its place
    // below a dirty one: Position() keeps it only after making every ancestor clean.
    if (worldDirty && !placeKnown) {
        return;
    }
    worldDirty = true;
    // An object can be dirty and still have a known place, after Position() took its short way.
    // That place is stale now too, which is why the early return tests both flags.
    placeKnown = false;
    for (const auto& child : children) {
        child->MarkTransformDirty();
    }
}

glm::mat4 MatrixProduct(const glm::mat4& a, const glm::mat4& b) {
    float left[4][4];
    std::memcpy(left, &a, sizeof(left));
    glm::mat4 product;
    for (int column = 0; column < 4; ++column) {
        const glm::vec4& factors = b[column];
        float sums[4];
        for (int row = 0; row < 4; ++row) {
            // The grouping of these sums matters: Position() repeats it for the translation
            // column, and floating-point addition in another order could differ in the last bits.
            sums[row] = ((left[0][row] * factors.x + left[1][row] * factors.y) + left[2][row] * factors.z) +
                        left[3][row] * factors.w;
        }
        std::memcpy(&product[column], sums, sizeof(sums));
    }
    return product;
}

namespace {

// Out of line: inlined into UpdateWorldCache with the parent's product, the compiler made both
// slower.
[[gnu::noinline]] glm::mat4 LocalMatrix(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    // Applied to a point from right to left: scale, then rotation, then translation.
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(glm::mat4(1.0f), scale);
}

}  // namespace

void GameObject::UpdateWorldCache() const {
    const glm::mat4 local = LocalMatrix(localPositionValue, localRotationValue, localScaleValue);
    if (parent) {
        // Must come before the next line: LocalToWorld() brings the parent's worldRotation up to
        // date as well, and that field is then read directly.
        worldMatrix = MatrixProduct(parent->LocalToWorld(), local);
        worldRotation = parent->worldRotation * localRotationValue;
    } else {
        worldMatrix = local;
        worldRotation = localRotationValue;
    }
    worldDirty = false;
    // The inverse is left until WorldToLocal() asks for it, so objects that only need their matrix
    // do not pay for it.
    inverseDirty = true;
}

// The reference points into the cache, so its contents change when the matrix is next recomputed;
// copy it to keep a value across a move.
const glm::mat4& GameObject::LocalToWorld() const {
    if (worldDirty) {
        UpdateWorldCache();
    }
    return worldMatrix;
}

const glm::mat4& GameObject::WorldToLocal() const {
    // Called before the test below because recomputing the matrix is what sets inverseDirty.
    const glm::mat4& world = LocalToWorld();
    if (inverseDirty) {
        inverseWorldMatrix = glm::inverse(world);
        inverseDirty = false;
    }
    return inverseWorldMatrix;
}

namespace {

// Bit for bit, so -0 and 0 (and NaNs) still count as changes: the matrices they make differ.
template <typename Value>
bool SameBits(const Value& a, const Value& b) {
    return std::memcmp(&a, &b, sizeof(Value)) == 0;
}

}  // namespace

// Setting the value already held keeps the world matrices: objects that are set every frame
// while standing still cost nothing.
void GameObject::SetLocalPosition(const glm::vec3& position) {
    if (SameBits(localPositionValue, position)) {
        return;
    }
    localPositionValue = position;
    MarkTransformDirty();
}

void GameObject::SetLocalRotation(const glm::quat& rotation) {
    if (SameBits(localRotationValue, rotation)) {
        return;
    }
    localRotationValue = rotation;
    MarkTransformDirty();
}

void GameObject::SetLocalScale(const glm::vec3& scale) {
    if (SameBits(localScaleValue, scale)) {
        return;
    }
    localScaleValue = scale;
    MarkTransformDirty();
}

glm::vec3 GameObject::localEulerAngles() const { return EulerFromQuaternion(localRotationValue); }

void GameObject::SetLocalEulerAngles(const glm::vec3& degrees) { SetLocalRotation(QuaternionFromEuler(degrees)); }

// A moving object is asked for its place every frame, between setters that dirty its matrix
// again: the place alone is the translation column of the world matrix, computed here with the
// very operations UpdateWorldCache performs on it, so it equals that column bit for bit.
// The local matrix's translation column is the position plus zero terms (a zero coordinate
// comes out +0); a non-finite position, rotation or scale spreads NaN through those terms, so
// it takes the whole matrix.
namespace {

bool AllFinite(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& scale) {
    // A finite number times 0 is 0 or -0, while infinity or NaN times 0 is NaN, so one comparison
    // covers all ten numbers. This needs strict IEEE arithmetic; under fast-math options a
    // compiler may drop the test.
    const float sum = position.x * 0.0f + position.y * 0.0f + position.z * 0.0f + rotation.x * 0.0f +
                      rotation.y * 0.0f + rotation.z * 0.0f + rotation.w * 0.0f + scale.x * 0.0f +
                      scale.y * 0.0f + scale.z * 0.0f;
    return sum == 0.0f;  // any infinity or NaN makes it NaN
}

}  // namespace

glm::vec3 GameObject::Position() const {
    if (!worldDirty) {
        return glm::vec3(worldMatrix[3]);
    }
    if (placeKnown) {
        return placeValue;
    }
    const glm::vec3& p = localPositionValue;
    if (!AllFinite(p, localRotationValue, localScaleValue)) {
        return glm::vec3(LocalToWorld()[3]);
    }
    // Adding 0 turns -0 into +0, as the sums inside the full matrix do.
    const glm::vec3 local = p + glm::vec3(0.0f);
    if (parent) {
        // Cleans every ancestor first, the condition under which MarkTransformDirty may stop early
        // at a dirty object.
        const glm::mat4& above = parent->LocalToWorld();
        for (int row = 0; row < 3; ++row) {
            // With an unrotated parent at x = 10 and scale 2, a local x of 1 gives 2 * 1 + 10 =
            // 12. The local w is 1, so the last column is added without a factor.
            placeValue[row] =
                ((above[0][row] * local.x + above[1][row] * local.y) + above[2][row] * local.z) + above[3][row];
        }
    } else {
        placeValue = local;
    }
    // worldDirty stays set: only the place is known, and the matrix is still computed when
    // something asks for it.
    placeKnown = true;
    return placeValue;
}

void GameObject::SetPosition(const glm::vec3& position) {
    if (parent) {
        // Goes through the parent's inverse matrix, not this object's own: for a parent at x = 10
        // with scale 2, world x 12 becomes local x 1.
        SetLocalPosition(parent->InverseTransformPoint(position));
    } else {
        SetLocalPosition(position);
    }
}

glm::quat GameObject::Rotation() const {
    // Called for its side effect: it refreshes worldRotation together with the matrix.
    LocalToWorld();
    return worldRotation;
}

void GameObject::SetRotation(const glm::quat& rotation) {
    if (parent) {
        // World rotation is parent * local, so the parent's part is undone from the left: for a
        // parent yaw of 90 and a wanted yaw of 120, the local yaw is 30.
        SetLocalRotation(glm::inverse(parent->Rotation()) * rotation);
    } else {
        SetLocalRotation(rotation);
    }
}

glm::vec3 GameObject::EulerAngles() const { return EulerFromQuaternion(Rotation()); }

void GameObject::SetEulerAngles(const glm::vec3& degrees) { SetRotation(QuaternionFromEuler(degrees)); }

// Multiplies the scales axis by axis and ignores rotations between the levels, so it is only
// approximate when a rotated object sits below an unevenly scaled one.
glm::vec3 GameObject::LossyScale() const {
    glm::vec3 scale = localScaleValue;
    for (const GameObject* above = parent; above; above = above->parent) {
        scale *= above->localScaleValue;
    }
    return scale;
}

glm::vec3 GameObject::Forward() const { return Rotation() * glm::vec3(0.0f, 0.0f, 1.0f); }
glm::vec3 GameObject::Up() const { return Rotation() * glm::vec3(0.0f, 1.0f, 0.0f); }
glm::vec3 GameObject::Right() const { return Rotation() * glm::vec3(1.0f, 0.0f, 0.0f); }

glm::vec3 GameObject::TransformPoint(const glm::vec3& localPoint) const {
    // The w of 1 brings in the translation; scale applies too.
    return glm::vec3(LocalToWorld() * glm::vec4(localPoint, 1.0f));
}

glm::vec3 GameObject::InverseTransformPoint(const glm::vec3& worldPoint) const {
    return glm::vec3(WorldToLocal() * glm::vec4(worldPoint, 1.0f));
}

glm::vec3 GameObject::TransformDirection(const glm::vec3& localDirection) const {
    // Rotation only: unlike TransformPoint, neither position nor scale affects the result.
    return Rotation() * localDirection;
}

glm::vec3 GameObject::InverseTransformDirection(const glm::vec3& worldDirection) const {
    return glm::inverse(Rotation()) * worldDirection;
}

// The offset is along world axes and in world units, so a parent's rotation or scale does not
// change the distance moved.
void GameObject::Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }

// ---------------------------------------------------------------------------------------------
// Copies and removal

GameObject* Instantiate(const GameObject& source, GameObject* parent) {
    return TemplateLibrary::Copy(source, parent, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject& source, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent) {
    // Passes the addresses of the caller's arguments; the other overloads pass null for a
    // placement that was not given.
    return TemplateLibrary::Copy(source, parent, &position, &rotation);
}

GameObject* Instantiate(std::string_view templateName, GameObject* parent) {
    // Looks only in the active scene, which must exist. An unknown name is logged and gives null,
    // so callers have to check the result.
    GameObject* source = SceneManager::ActiveScene()->Template(templateName);
    if (!source) {
        Log::Errorf("Instantiate: the scene has no template \"{}\"", templateName);
        return nullptr;
    }
    return TemplateLibrary::Copy(*source, parent, nullptr, nullptr);
}

void Destroy(GameObject* object, float delaySeconds) { SceneManager::Destroy(object, delaySeconds); }

void Destroy(Component* component, float delaySeconds) { SceneManager::Destroy(component, delaySeconds); }

void DontDestroyOnLoad(GameObject* object) { SceneManager::DontDestroyOnLoad(object); }

}  // namespace bw
