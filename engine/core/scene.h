#pragma once
// Scenes and the scene manager.
//
// A Scene is a tree of objects loaded from one file (scene_loader.h), with the templates that
// file defines or includes. One scene is active at a time; objects moved to the persistent set
// (DontDestroyOnLoad) survive scene changes.
//
// The frame loop drives the objects through SceneManager, once per frame, in this order:
//     SceneManager::Update();              Start of new components, then Update of every running one
//     ...routines, delayed calls...
//     SceneManager::ProcessRemovals();     objects and components marked by Destroy go
//     ...render...
//     SceneManager::ProcessPendingLoad();  a scene asked for with LoadScene replaces the active one
//
// Lookups (Find, FindPath, FindObjectOfType) search the active scene, then the persistent set,
// depth-first in child order, and include inactive objects.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/template_library.h"

namespace bw {

class Scene {
public:
    Scene(std::string name, std::string file);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Name() const { return name; }
    // The file it was loaded from ("" for a scene made in code).
    const std::string& File() const { return file; }
    // Its index in the scene list, -1 when it was not loaded from the list.
    int BuildIndex() const { return buildIndex; }
    // True while its objects take part in the game.
    bool IsLive() const { return objects.live; }

    size_t RootCount() const { return objects.roots.size(); }
    GameObject* Root(size_t index) const { return objects.roots[index].get(); }
    // Every object of the scene, depth-first.
    size_t ObjectCount() const;

    // The first object with this name, depth-first, active or not.
    GameObject* Find(std::string_view objectName) const;
    // A path from the scene root, "World/Boat".
    GameObject* FindPath(std::string_view path) const;
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const;

    TemplateLibrary& Templates() { return templates; }
    const TemplateLibrary& Templates() const { return templates; }
    GameObject* Template(std::string_view templateName) const { return templates.Find(templateName); }

private:
    friend class SceneManager;
    friend class SceneLoader;
    friend class GameObject;

    std::string name;
    std::string file;
    int buildIndex = -1;
    ObjectSet objects;
    TemplateLibrary templates;
};

class SceneManager {
public:
    // The scene list: index -> file. LoadSceneList reads {"scenes": ["start.json", ...]}, the
    // files relative to the list's own folder; it throws SceneError on a bad list.
    static void SetSceneList(std::vector<std::string> files);
    static void LoadSceneList(const std::string& listFile);
    static const std::vector<std::string>& SceneList();

    // Asks for a scene change at the end of the current frame (ProcessPendingLoad). The last
    // request of a frame wins. An index outside the list is logged and ignored.
    static void LoadScene(int index);
    static void LoadSceneFile(std::string file);
    static bool HasPendingLoad();
    // Loads the requested scene; when it loads, unloads the active scene (OnDisable and
    // OnDestroy of every object not in the persistent set) and starts the new one (Awake and
    // OnEnable). A scene file that fails to load is logged with its error, and the active
    // scene stays. True when the scene changed.
    static bool ProcessPendingLoad();

    // Never null: before any load an empty scene is active.
    static Scene* ActiveScene();
    static int ActiveSceneIndex();
    // The objects that survive scene changes.
    static Scene& PersistentScene();

    static GameObject* Find(std::string_view objectName);
    static GameObject* FindPath(std::string_view path);
    template <class T>
    static T* FindObjectOfType();
    template <class T>
    static std::vector<T*> FindObjectsOfType();

    // The frame's update walk: Start of components that have not started, then Update of every
    // enabled component on an active object whose type overrides Update. Components enabled
    // during the walk get their Start and first Update in the next frame; components disabled
    // or destroyed during the walk are skipped from then on.
    static void Update();
    // The frame's removal step (see Destroy in game_object.h).
    static void ProcessRemovals();

    // Sent to every awake component on an active object, persistent ones first.
    static void BroadcastApplicationPause(bool paused);
    static void BroadcastApplicationQuit();

    // Used by the free functions Destroy and DontDestroyOnLoad.
    static void Destroy(GameObject* object, float delaySeconds);
    static void Destroy(Component* component, float delaySeconds);
    static void DontDestroyOnLoad(GameObject* object);

    // Components in the update list (for the debug console and tests).
    static size_t UpdateCount();

    // Unloads everything, persistent objects included (with OnDisable / OnDestroy), and forgets
    // the scene list and pending requests. For tests and shutdown.
    static void Reset();

private:
    friend class Component;
    friend class GameObject;
    friend class TemplateLibrary;

    static void JoinUpdates(Component* component);
    static void LeaveUpdates(Component* component);
    static void QueueStart(Component* component);
    static void MarkForRemoval(GameObject* object);
    static void MarkForRemoval(Component* component);
    static void ForgetBeforeDelete(GameObject* object);
    static void ForgetBeforeDelete(Component* component);
    static void AdoptRoot(Scene& scene, std::unique_ptr<GameObject> root);
    static void StartScene(Scene& scene);
    static void UnloadScene(Scene& scene);
    static void CompactUpdates();
    static void MarkSubtree(GameObject& object);
    static void RunTreeDisable(GameObject& object);
    static void RunTreeDestroy(GameObject& object);
};

namespace detail {

template <class T>
T* FirstOfTypeIn(const GameObject& object) {
    if (T* own = object.GetComponent<T>()) {
        return own;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        if (T* found = FirstOfTypeIn<T>(*object.Child(i))) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
void AllOfTypeIn(const GameObject& object, std::vector<T*>& found) {
    for (T* own : object.GetComponents<T>()) {
        found.push_back(own);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        AllOfTypeIn<T>(*object.Child(i), found);
    }
}

}  // namespace detail

template <class T>
T* Scene::FindObjectOfType() const {
    for (const auto& root : objects.roots) {
        if (T* found = detail::FirstOfTypeIn<T>(*root)) {
            return found;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType() const {
    std::vector<T*> found;
    for (const auto& root : objects.roots) {
        detail::AllOfTypeIn<T>(*root, found);
    }
    return found;
}

template <class T>
T* SceneManager::FindObjectOfType() {
    if (T* found = ActiveScene()->FindObjectOfType<T>()) {
        return found;
    }
    return PersistentScene().FindObjectOfType<T>();
}

template <class T>
std::vector<T*> SceneManager::FindObjectsOfType() {
    std::vector<T*> found = ActiveScene()->FindObjectsOfType<T>();
    for (T* persistent : PersistentScene().FindObjectsOfType<T>()) {
        found.push_back(persistent);
    }
    return found;
}

}  // namespace bw
