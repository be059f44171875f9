#pragma once
// A scene object: a name, an active flag, a place in a tree of objects, a transform and its
// components.
//
//   GameObject* boat = GameObject::Create("Boat", world);     // child of world
//   boat->SetLocalPosition({0, 0, 4});
//   auto* follower = boat->AddComponent<Follower>();
//   GameObject* copy = Instantiate(*boat);                     // clone with its components
//   Destroy(copy, 2.0f);                                       // removed two game seconds later
//
// Ownership: an object is owned by its parent, a root object by its scene (or by the
// persistent set, or by a scene's template library). Pointers stay valid until the object is
// removed at the frame's removal step.
//
// Transform conventions: +X right, +Y up, +Z forward. Rotations as Euler angles are degrees
// applied Z, then X, then Y (roll, pitch, yaw). The world matrix is cached and recomputed only
// after the object or one of its ancestors moved.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/core/component.h"

namespace bw {

class Scene;
class GameObject;

// A set of root objects: a scene's objects, the persistent objects or a template library.
// Objects of a live set take part in the game; those of other sets are inert (never awake).
struct ObjectSet {
    std::vector<std::unique_ptr<GameObject>> roots;
    Scene* scene = nullptr;
    bool live = false;
    bool holdsTemplates = false;
};

class GameObject {
public:
    // Use Create (or Instantiate); a GameObject made directly belongs to nothing and stays
    // inactive.
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Makes an empty object as a child of parent, or at the root of the active scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    std::string name;
    // The render layer (engine/layers.h): cameras draw the layers of their culling mask.
    int layer = 0;

    // Active flag. An object is active in the hierarchy when it and all its ancestors are
    // active and it belongs to a live scene. Becoming active runs Awake (first time) and
    // OnEnable of its enabled components, and of its children's; becoming inactive runs
    // OnDisable and stops their routines.
    void SetActive(bool active);
    bool activeSelf() const { return isActiveSelf; }
    bool activeInHierarchy() const { return isActiveInHierarchy; }
    // True once Destroy has marked it (or an ancestor); it goes at the frame's removal step.
    bool IsDestroyed() const { return destroyPending; }

    // Components. AddComponent on an active object runs Awake and OnEnable at once.
    template <class T>
    T* AddComponent();
    // Through the component registry; null (and an error in the log) for an unknown type.
    Component* AddComponent(std::string_view typeName);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Searches this object, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // Searches this object, then its ancestors.
    template <class T>
    T* GetComponentInParent() const;
    size_t ComponentCount() const { return components.size(); }
    Component* ComponentAt(size_t index) const { return components[index].get(); }

    // Hierarchy.
    GameObject* Parent() const { return parent; }
    size_t ChildCount() const { return children.size(); }
    GameObject* Child(size_t index) const { return children[index].get(); }
    GameObject* Root();
    // Moves the object under parent (null: to the root of its scene). With keepWorldPosition
    // the world position, rotation and (as far as possible) scale stay as they were.
    void SetParent(GameObject* newParent, bool keepWorldPosition = true);
    bool IsChildOf(const GameObject& ancestor) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    // The first direct child with this name.
    GameObject* FindChild(std::string_view childName) const;
    // A path relative to this object, "Child/Grandchild". When several objects on the way have
    // the same name, the first match in depth-first order is returned.
    GameObject* Find(std::string_view path) const;
    // The path from the scene root, "Root/Child/Grandchild".
    std::string Path() const;
    // The scene the object belongs to (a template's scene for template objects), or null.
    Scene* scene() const;
    bool IsTemplate() const;

    // Transform, local to the parent.
    const glm::vec3& localPosition() const { return localPositionValue; }
    const glm::quat& localRotation() const { return localRotationValue; }
    const glm::vec3& localScale() const { return localScaleValue; }
    void SetLocalPosition(const glm::vec3& position);
    void SetLocalRotation(const glm::quat& rotation);
    void SetLocalScale(const glm::vec3& scale);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // Transform in the world.
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& position);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& rotation);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LossyScale() const;
    const glm::mat4& LocalToWorld() const;
    const glm::mat4& WorldToLocal() const;
    glm::vec3 Forward() const;
    glm::vec3 Up() const;
    glm::vec3 Right() const;
    glm::vec3 TransformPoint(const glm::vec3& localPoint) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& worldPoint) const;
    glm::vec3 TransformDirection(const glm::vec3& localDirection) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& worldDirection) const;
    void Translate(const glm::vec3& worldOffset);

private:
    friend class SceneManager;
    friend class Component;
    friend class SceneLoader;
    friend class TemplateLibrary;

    Component* Attach(Component* component);
    void AdoptChild(std::unique_ptr<GameObject> child);
    std::unique_ptr<GameObject> ReleaseFromOwner();
    ObjectSet* RootSet() const;
    void RefreshActiveState();
    void MarkTransformDirty();
    void UpdateWorldCache() const;
    bool IsAncestorPendingDestroy() const;

    std::vector<std::unique_ptr<Component>> components;
    std::vector<std::unique_ptr<GameObject>> children;
    GameObject* parent = nullptr;
    ObjectSet* home = nullptr;  // set on root objects only

    glm::vec3 localPositionValue{0.0f};
    glm::quat localRotationValue{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScaleValue{1.0f};
    mutable glm::mat4 worldMatrix{1.0f};
    mutable glm::quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    // The inverse of worldMatrix, kept while the object stands still: children placed by world
    // position ask their parent for it every time.
    mutable glm::mat4 inverseWorldMatrix{1.0f};
    mutable bool worldDirty = true;
    mutable bool inverseDirty = true;
    // Position() of a dirty object, kept until it or an ancestor moves (only ever set while every
    // ancestor is clean, so an ancestor's move reaches it through clean objects).
    mutable glm::vec3 placeValue{0.0f};
    mutable bool placeKnown = false;

    bool isActiveSelf = true;
    bool isActiveInHierarchy = false;
    bool destroyPending = false;
    bool destroyTreeRan = false;
    bool hasDelayedDestroy = false;
    bool inRemovalList = false;
};

// Copies an object tree with its components (their reflected fields) and places the copy
// under parent, or at the root of the active scene. References inside the source tree point
// into the copy; references to other objects are kept. Without a parent the copy starts at the
// source's world position and rotation; with one, at the source's local values.
GameObject* Instantiate(const GameObject& source, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject& source, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
// Copies the active scene's template of that name; null (and an error in the log) if unknown.
GameObject* Instantiate(std::string_view templateName, GameObject* parent = nullptr);

// Marks the object (and its children) for removal at the frame's removal step, or that many
// game seconds from now. OnDisable, then OnDestroy run at removal. Null is ignored; templates
// are never destroyed (an error in the log).
void Destroy(GameObject* object, float delaySeconds = 0.0f);
void Destroy(Component* component, float delaySeconds = 0.0f);
// Moves a root object to the persistent set, which survives scene changes.
void DontDestroyOnLoad(GameObject* object);

// a * b as glm computes it, to the bit (each element the same four products summed in the same
// order; a not-a-number may come out as another one), in a form the compiler does four
// elements at a time; glm's own form, once inlined into the transform update, was left one
// element at a time.
glm::mat4 MatrixProduct(const glm::mat4& a, const glm::mat4& b);

// Euler angles in degrees (Z, then X, then Y) to a rotation, and back.
glm::quat QuaternionFromEuler(const glm::vec3& degrees);
glm::vec3 EulerFromQuaternion(const glm::quat& rotation);

template <class T>
T* GameObject::AddComponent() {
    return static_cast<T*>(Attach(NewComponent<T>()));
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& component : components) {
        if (T* typed = ComponentCast<T>(component.get())) {
            return typed;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> found;
    for (const auto& component : components) {
        if (T* typed = ComponentCast<T>(component.get())) {
            found.push_back(typed);
        }
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !isActiveInHierarchy) {
        return nullptr;
    }
    if (T* own = GetComponent<T>()) {
        return own;
    }
    for (const auto& child : children) {
        if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !isActiveInHierarchy) {
        return found;
    }
    for (T* own : GetComponents<T>()) {
        found.push_back(own);
    }
    for (const auto& child : children) {
        for (T* below : child->GetComponentsInChildren<T>(includeInactive)) {
            found.push_back(below);
        }
    }
    return found;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* object = this; object; object = object->parent) {
        if (T* found = object->GetComponent<T>()) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner ? owner->GetComponent<T>() : nullptr;
}

}  // namespace bw
