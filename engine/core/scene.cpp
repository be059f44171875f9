/*
 * Holds the loaded scenes and drives their objects through loading, starting, updating and
 * removal. One shared state object keeps the active and the persistent scene together with lists
 * of raw pointers to components and objects awaiting work. Loads and removals are requested first
 * and carried out later: ProcessPendingLoad swaps scenes, and ProcessRemovals runs the hooks and
 * then frees memory. Because the lists do not own what they point to, ForgetBeforeDelete must take
 * an object or component out of them before it is deleted. Update runs the queued Start calls
 * ahead of the Update walk.
 */
#include "engine/core/scene.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/time.h"

namespace bw {

// ---------------------------------------------------------------------------------------------
// Scene

Scene::Scene(std::string name, std::string file) : name(std::move(name)), file(std::move(file)), templates(this) {
    // The set refers back to the scene by raw pointer, so a Scene has to stay at one address. The
    // manager holds scenes by unique_ptr, which moves ownership without moving the scene.
    objects.scene = this;
}

Scene::~Scene() = default;

namespace {

// Counts the object itself too: a leaf gives 1, a parent with two leaves gives 3.
size_t CountBelow(const GameObject& object) {
    size_t count = 1;
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        count += CountBelow(*object.Child(i));
    }
    return count;
}

// Depth first with the parent ahead of its children, so the first match in hierarchy order wins.
// Neither the active state nor destroyPending is looked at here.
GameObject* FindByName(GameObject& object, std::string_view objectName) {
    if (object.name == objectName) {
        return &object;
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        if (GameObject* found = FindByName(*object.Child(i), objectName)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

size_t Scene::ObjectCount() const {
    size_t count = 0;
    for (const auto& root : objects.roots) {
        count += CountBelow(*root);
    }
    return count;
}

GameObject* Scene::Find(std::string_view objectName) const {
    for (const auto& root : objects.roots) {
        if (GameObject* found = FindByName(*root, objectName)) {
            return found;
        }
    }
    return nullptr;
}

GameObject* Scene::FindPath(std::string_view path) const {
    size_t slash = path.find('/');
    // Without a slash this takes the whole path, since substr accepts npos as a length.
    // "Town/Mill/Door" gives the head "Town" and leaves "Mill/Door" for the root's own Find.
    std::string_view head = path.substr(0, slash);
    for (const auto& root : objects.roots) {
        if (root->name != head) {
            continue;
        }
        if (slash == std::string_view::npos) {
            return root.get();
        }
        // Several roots may share a name, so a miss below one of them moves on to the next instead
        // of ending the search.
        if (GameObject* found = root->Find(path.substr(slash + 1))) {
            return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// SceneManager state

namespace {

// Either object or component is set, the other is null. The due time is on the game clock,
// Time::timeAsDouble.
struct DelayedRemoval {
    GameObject* object = nullptr;
    Component* component = nullptr;
    double dueTime = 0.0;
};

// The scenes are owned here; the component and object pointers in the lists are not. Whatever
// deletes one of those must go through ForgetBeforeDelete first.
struct ManagerState {
    std::vector<std::string> sceneList;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;

    bool loadRequested = false;
    // -1 means that the requested file is not in the scene list.
    int requestedIndex = -1;
    std::string requestedFile;

    // The update walk: components that override Update and are running. Leaving leaves a
    // hole; holes are squeezed out when no walk is under way.
    std::vector<Component*> updates;
    // The number of null slots in updates. It must match the actual holes, as UpdateCount
    // subtracts it and CompactUpdates skips its work when it is 0.
    size_t updateHoles = 0;
    bool walking = false;
    std::vector<Component*> starts;
    bool starting = false;

    // The removal step.
    std::vector<GameObject*> removeObjects;
    // New requests collect in the two remove lists, the round lists hold those being handled, and
    // the removed lists hold what has had its hooks run and waits to be freed.
    std::vector<Component*> removeComponents;
    std::vector<GameObject*> objectRound;
    std::vector<Component*> componentRound;
    std::vector<GameObject*> removedObjects;
    std::vector<Component*> removedComponents;
    std::vector<DelayedRemoval> delayedRemovals;
    bool removing = false;
};

// Built on the first call, so it does not depend on the order in which globals in other source
// files are initialized.
ManagerState& State() {
    static ManagerState state;
    return state;
}

// A std::exception from a hook ends here as a log line, so one failing component does not keep the
// others from their turn. The component itself is left as it was.
template <class Hook>
void RunGuarded(Component& component, const char* hookName, Hook hook) {
    try {
        hook();
    } catch (const std::exception& error) {
        GameObject* owner = component.gameObject();
        Log::Errorf("{} of \"{}\" on \"{}\" failed: {}", hookName, component.TypeName(),
                    owner ? owner->Path() : std::string("(no object)"), error.what());
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Scene list and loading

void SceneManager::SetSceneList(std::vector<std::string> files) { State().sceneList = std::move(files); }

// The current list is replaced only after the whole file has been checked; when a SceneError is
// thrown, the old list is still in place.
void SceneManager::LoadSceneList(const std::string& listFile) {
    std::ifstream in(listFile, std::ios::binary);
    if (!in) {
        throw SceneError(listFile + ": cannot open file");
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json list;
    try {
        list = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error& error) {
        throw SceneError(fmt::format("{}: malformed JSON: {}", listFile, error.what()));
    }
    // The order of the tests matters: contains comes before the [] access, which on a non-const
    // object would add a missing key.
    if (!list.is_object() || !list.contains("scenes") || !list["scenes"].is_array()) {
        throw SceneError(listFile + ": field \"scenes\": expected an array of scene file names");
    }
    std::filesystem::path folder = std::filesystem::path(listFile).parent_path();
    std::vector<std::string> files;
    for (const nlohmann::json& entry : list["scenes"]) {
        if (!entry.is_string()) {
            throw SceneError(fmt::format("{}: field \"scenes\": expected an array of scene file names, got {}",
                                         listFile, JsonPreview(entry)));
        }
        // Entries are relative to the list's folder: "mill.json" in "data/scenes.json" becomes
        // "data/mill.json". An absolute entry replaces the folder, as path's / operator defines.
        files.push_back((folder / entry.get<std::string>()).string());
    }
    SetSceneList(std::move(files));
}

const std::vector<std::string>& SceneManager::SceneList() { return State().sceneList; }

// Records the request and leaves the scene alone until ProcessPendingLoad. A later request
// replaces an earlier one, while a bad index is logged and leaves an earlier request standing.
void SceneManager::LoadScene(int index) {
    ManagerState& state = State();
    if (index < 0 || static_cast<size_t>(index) >= state.sceneList.size()) {
        Log::Errorf("LoadScene({}): the scene list has {} scenes", index, state.sceneList.size());
        return;
    }
    state.loadRequested = true;
    state.requestedIndex = index;
    // The name is copied now, so replacing the scene list before the load does not change which
    // file is loaded.
    state.requestedFile = state.sceneList[static_cast<size_t>(index)];
}

void SceneManager::LoadSceneFile(std::string file) {
    ManagerState& state = State();
    state.loadRequested = true;
    state.requestedIndex = -1;
    std::string fileName = std::filesystem::path(file).filename().string();
    for (size_t i = 0; i < state.sceneList.size(); ++i) {
        // A match on the bare file name is enough. With "data/mill.json" at index 2, asking for
        // "mill.json" requests index 2 and loads the path from the list. The first match wins;
        // without one, the given path is used and the index stays -1.
        if (state.sceneList[i] == file || std::filesystem::path(state.sceneList[i]).filename() == fileName) {
            state.requestedIndex = static_cast<int>(i);
            file = state.sceneList[i];
            break;
        }
    }
    state.requestedFile = std::move(file);
}

bool SceneManager::HasPendingLoad() { return State().loadRequested; }

bool SceneManager::ProcessPendingLoad() {
    ManagerState& state = State();
    if (!state.loadRequested) {
        return false;
    }
    // Cleared before loading, so a failed load is not tried again on the next call, and a request
    // made by a hook during this swap is kept for that call.
    state.loadRequested = false;

    std::unique_ptr<Scene> next;
    try {
        // The new scene is read completely while the old one is still in place. If that fails with
        // a SceneError, the old scene simply carries on.
        next = SceneLoader::LoadFile(state.requestedFile);
    } catch (const SceneError& error) {
        Log::Errorf("scene not loaded: {}", error.what());
        return false;
    }
    next->buildIndex = state.requestedIndex;

    // The old scene is still the active one while its removal hooks run, so their lookups through
    // the manager search it.
    UnloadScene(*ActiveScene());
    state.active = std::move(next);
    Log::Infof("scene \"{}\" loaded from {}", state.active->Name(), state.active->File());
    // Started after it has become the active scene, so that hooks run from here find their own
    // scene through SceneManager.
    StartScene(*state.active);
    return true;
}

// Does not return null: before the first load, or after Reset, it makes an empty scene. That scene
// is marked live directly, as it has no objects to start yet.
Scene* SceneManager::ActiveScene() {
    ManagerState& state = State();
    if (!state.active) {
        state.active = std::make_unique<Scene>("Untitled", "");
        state.active->objects.live = true;
    }
    return state.active.get();
}

int SceneManager::ActiveSceneIndex() { return ActiveScene()->BuildIndex(); }

Scene& SceneManager::PersistentScene() {
    ManagerState& state = State();
    if (!state.persistent) {
        state.persistent = std::make_unique<Scene>("DontDestroyOnLoad", "");
        state.persistent->objects.live = true;
    }
    return *state.persistent;
}

// The active scene is searched first, so its object hides one of the same name in the persistent
// scene.
GameObject* SceneManager::Find(std::string_view objectName) {
    if (GameObject* found = ActiveScene()->Find(objectName)) {
        return found;
    }
    return PersistentScene().Find(objectName);
}

GameObject* SceneManager::FindPath(std::string_view path) {
    if (GameObject* found = ActiveScene()->FindPath(path)) {
        return found;
    }
    return PersistentScene().FindPath(path);
}

// The root must already be released from its former owner. Parent and home are set before the
// refresh calls, which therefore see the object in its new place.
void SceneManager::AdoptRoot(Scene& scene, std::unique_ptr<GameObject> root) {
    GameObject* adopted = root.get();
    adopted->parent = nullptr;
    adopted->home = &scene.objects;
    scene.objects.roots.push_back(std::move(root));
    adopted->MarkTransformDirty();
    adopted->RefreshActiveState();
}

void SceneManager::StartScene(Scene& scene) {
    // Set before the refresh below, so the objects are already in a live scene when their active
    // state is worked out.
    scene.objects.live = true;
    // Awake may move roots (DontDestroyOnLoad), so walk a copy of the list.
    std::vector<GameObject*> roots;
    for (const auto& root : scene.objects.roots) {
        roots.push_back(root.get());
    }
    for (GameObject* root : roots) {
        root->RefreshActiveState();
    }
}

// ProcessRemovals works on the shared lists, so removals pending in the other scene, and delayed
// ones that are due, are carried out here as well.
void SceneManager::UnloadScene(Scene& scene) {
    // OnDestroy may make new objects in the dying scene; a few rounds take those too.
    constexpr int kRounds = 4;
    for (int round = 0; round < kRounds && !scene.objects.roots.empty(); ++round) {
        std::vector<GameObject*> roots;
        for (const auto& root : scene.objects.roots) {
            roots.push_back(root.get());
        }
        for (GameObject* root : roots) {
            MarkForRemoval(root);
        }
        ProcessRemovals();
    }
    // What is left after the last round is dropped without a further removal round. Its pointers
    // still have to leave the shared lists before clear() frees the objects.
    scene.objects.live = false;
    for (const auto& root : scene.objects.roots) {
        ForgetBeforeDelete(root.get());
    }
    scene.objects.roots.clear();
    // Templates are only forgotten here; their memory goes with the Scene object.
    for (size_t i = 0; i < scene.templates.set.roots.size(); ++i) {
        ForgetBeforeDelete(scene.templates.set.roots[i].get());
    }
}

// ---------------------------------------------------------------------------------------------
// The frame

void SceneManager::Update() {
    ManagerState& state = State();
    CompactUpdates();

    // Starts first; a Start may enable more components, whose Start also runs now.
    state.starting = true;
    // The size is read again on each pass, because a Start may append to the list and reallocate
    // it. ForgetBeforeDelete writes null into a slot instead of erasing it while starting is set,
    // so the index stays right.
    for (size_t i = 0; i < state.starts.size(); ++i) {
        Component* component = state.starts[i];
        if (!component) {
            continue;
        }
        // Slot and flag are cleared before the call, so the component can be queued again later.
        // One that fails the test below loses its place and needs a new QueueStart.
        state.starts[i] = nullptr;
        component->startQueued = false;
        if (component->live && !component->started && !component->destroyPending) {
            // Set before the call, so a Start that throws is not repeated.
            component->started = true;
            RunGuarded(*component, "Start", [component] { component->Start(); });
        }
    }
    state.starts.clear();
    state.starting = false;

    state.walking = true;
    // The count is fixed before the walk: components that join during it get their first Update on
    // the next call. Those that leave become null and are skipped.
    const size_t count = state.updates.size();
    for (size_t i = 0; i < count; ++i) {
        if (Component* component = state.updates[i]) {
            RunGuarded(*component, "Update", [component] { component->Update(); });
        }
    }
    state.walking = false;
    CompactUpdates();
}

// Keeps the order and rewrites each slot number. [A, null, B] becomes [A, B], with B's slot going
// from 2 to 1. Reading and writing the same vector works because kept never overtakes the read
// position. During a walk it does nothing, since moving entries would upset the walk's index.
void SceneManager::CompactUpdates() {
    ManagerState& state = State();
    if (state.updateHoles == 0 || state.walking) {
        return;
    }
    size_t kept = 0;
    for (Component* component : state.updates) {
        if (component) {
            component->updateSlot = static_cast<int>(kept);
            state.updates[kept++] = component;
        }
    }
    state.updates.resize(kept);
    state.updateHoles = 0;
}

size_t SceneManager::UpdateCount() { return State().updates.size() - State().updateHoles; }

// updateSlot is the component's index in updates, or -1 when it is not in the list; that makes a
// second join harmless.
void SceneManager::JoinUpdates(Component* component) {
    if (component->updateSlot >= 0) {
        return;
    }
    ManagerState& state = State();
    component->updateSlot = static_cast<int>(state.updates.size());
    state.updates.push_back(component);
}

void SceneManager::LeaveUpdates(Component* component) {
    if (component->updateSlot < 0) {
        return;
    }
    ManagerState& state = State();
    // Emptying the slot needs no search and shifts nothing, so a component may leave in the middle
    // of a walk. CompactUpdates closes the gap later.
    state.updates[static_cast<size_t>(component->updateSlot)] = nullptr;
    component->updateSlot = -1;
    ++state.updateHoles;
}

// The flag keeps a component from being in the list twice, and tells ForgetBeforeDelete whether
// there is anything to take out.
void SceneManager::QueueStart(Component* component) {
    if (component->startQueued) {
        return;
    }
    component->startQueued = true;
    State().starts.push_back(component);
}

// ---------------------------------------------------------------------------------------------
// Removal

void SceneManager::Destroy(GameObject* object, float delaySeconds) {
    if (!object || object->destroyPending) {
        return;
    }
    if (object->IsTemplate()) {
        Log::Errorf("Destroy(\"{}\"): templates are not destroyed; destroy copies of them", object->Path());
        return;
    }
    // A delayed object is not marked yet and goes on updating. Called at time 12.0 with a delay of
    // 1.5, it falls due at 13.5. A delay of zero or less marks it at once. Several delays may be
    // pending; the earliest takes effect.
    if (delaySeconds > 0.0f) {
        object->hasDelayedDestroy = true;
        State().delayedRemovals.push_back(DelayedRemoval{object, nullptr, Time::timeAsDouble + delaySeconds});
        return;
    }
    MarkForRemoval(object);
}

void SceneManager::Destroy(Component* component, float delaySeconds) {
    // A component without an owner is ignored, as the removal step reaches it through its object.
    if (!component || component->destroyPending || !component->owner) {
        return;
    }
    if (component->owner && component->owner->IsTemplate()) {
        Log::Errorf("Destroy(\"{}\" on \"{}\"): templates are not destroyed; destroy copies of them",
                    component->TypeName(), component->owner->Path());
        return;
    }
    if (delaySeconds > 0.0f) {
        component->hasDelayedDestroy = true;
        State().delayedRemovals.push_back(DelayedRemoval{nullptr, component, Time::timeAsDouble + delaySeconds});
        return;
    }
    MarkForRemoval(component);
}

// Marks the whole tree at once and takes its components out of the update walk, so they get no
// further Update even though their hooks run later. A child already marked is skipped, because its
// subtree was marked with it.
void SceneManager::MarkSubtree(GameObject& object) {
    object.destroyPending = true;
    for (const auto& component : object.components) {
        component->destroyPending = true;
        LeaveUpdates(component.get());
    }
    for (const auto& child : object.children) {
        if (!child->destroyPending) {
            MarkSubtree(*child);
        }
    }
}

void SceneManager::MarkForRemoval(GameObject* object) {
    if (object->destroyPending) {
        return;
    }
    MarkSubtree(*object);
    // Only the top of the tree enters the list; its descendants are reached by walking down from
    // it.
    object->inRemovalList = true;
    State().removeObjects.push_back(object);
}

void SceneManager::MarkForRemoval(Component* component) {
    if (component->destroyPending) {
        return;
    }
    component->destroyPending = true;
    // The owner stays as it is; just this component stops updating and waits for its hooks.
    LeaveUpdates(component);
    component->inRemovalList = true;
    State().removeComponents.push_back(component);
}

// OnDisable of the whole tree first, then OnDestroy of the whole tree: while OnDestroy runs,
// nothing in the dying tree is enabled any more. Hooks may add children; walk by index.
void SceneManager::RunTreeDisable(GameObject& object) {
    for (size_t i = 0; i < object.components.size(); ++i) {
        object.components[i]->RunDisableForRemoval();
    }
    for (size_t i = 0; i < object.children.size(); ++i) {
        RunTreeDisable(*object.children[i]);
    }
}

void SceneManager::RunTreeDestroy(GameObject& object) {
    for (size_t i = 0; i < object.components.size(); ++i) {
        object.components[i]->RunDestroyForRemoval();
    }
    for (size_t i = 0; i < object.children.size(); ++i) {
        RunTreeDestroy(*object.children[i]);
    }
}

void SceneManager::ProcessRemovals() {
    ManagerState& state = State();
    // A hook that calls this again returns here; the outer call picks up what the hook has marked.
    if (state.removing) {
        return;
    }
    state.removing = true;

    if (!state.delayedRemovals.empty()) {
        const double now = Time::timeAsDouble;
        size_t kept = 0;
        // Sorts the list in place: entries not yet due are moved forward over those handled, and
        // resize cuts off the rest. An entry due exactly now is taken. Marking runs no hooks, so
        // the list does not grow during this loop.
        for (size_t i = 0; i < state.delayedRemovals.size(); ++i) {
            DelayedRemoval entry = state.delayedRemovals[i];
            if (entry.dueTime > now) {
                state.delayedRemovals[kept++] = entry;
                continue;
            }
            if (entry.object) {
                MarkForRemoval(entry.object);
            } else {
                MarkForRemoval(entry.component);
            }
        }
        state.delayedRemovals.resize(kept);
    }

    // Hooks run in rounds: what they destroy joins the next round. Nothing is freed until
    // every hook has run, so every pointer in the lists stays valid.
    while (!state.removeComponents.empty() || !state.removeObjects.empty()) {
        // Swapping leaves an empty list for hooks to add to, so the round being walked does not
        // change under the loop.
        state.componentRound.swap(state.removeComponents);
        for (Component* component : state.componentRound) {
            component->inRemovalList = false;
            if (component->owner->destroyPending) {
                continue;  // goes with its object
            }
            component->RunDisableForRemoval();
            component->RunDestroyForRemoval();
            state.removedComponents.push_back(component);
        }
        state.componentRound.clear();

        // Taken after the component round, so objects destroyed by those component hooks are
        // handled in this same pass.
        state.objectRound.swap(state.removeObjects);
        for (GameObject* object : state.objectRound) {
            object->inRemovalList = false;
            RunTreeDisable(*object);
            RunTreeDestroy(*object);
            state.removedObjects.push_back(object);
        }
        state.objectRound.clear();
    }

    // Single components go before any object is freed, so the owner pointer is still good even if
    // a later round removed the owner too.
    for (Component* component : state.removedComponents) {
        GameObject* owner = component->owner;
        ForgetBeforeDelete(component);
        auto found = std::find_if(owner->components.begin(), owner->components.end(),
                                  [component](const auto& each) { return each.get() == component; });
        if (found != owner->components.end()) {
            owner->components.erase(found);
        }
    }
    state.removedComponents.clear();

    // An object inside another removed tree goes with that tree. Decide for all before freeing any.
    size_t tops = 0;
    for (GameObject* object : state.removedObjects) {
        // If a parent and its child were both destroyed, only the parent stays in the list;
        // freeing the child separately as well would release it twice.
        if (!object->IsAncestorPendingDestroy()) {
            state.removedObjects[tops++] = object;
        }
    }
    state.removedObjects.resize(tops);
    for (GameObject* object : state.removedObjects) {
        // The shared lists are cleared of the whole tree first. The tree is then deleted when
        // freed goes out of scope at the end of this pass.
        ForgetBeforeDelete(object);
        std::unique_ptr<GameObject> freed = object->ReleaseFromOwner();
    }
    state.removedObjects.clear();

    CompactUpdates();
    state.removing = false;
}

// Removes the raw pointers the manager may still hold. The flags on the component say which lists
// need searching, so the usual case costs no search.
void SceneManager::ForgetBeforeDelete(Component* component) {
    ManagerState& state = State();
    LeaveUpdates(component);
    if (component->startQueued) {
        if (state.starting) {
            // Update is walking this list by index right now; erasing would shift the entries
            // behind and make it skip one.
            std::replace(state.starts.begin(), state.starts.end(), component, static_cast<Component*>(nullptr));
        } else {
            std::erase(state.starts, component);
        }
        component->startQueued = false;
    }
    if (component->hasDelayedDestroy) {
        std::erase_if(state.delayedRemovals, [component](const DelayedRemoval& each) { return each.component == component; });
    }
    if (component->inRemovalList) {
        std::erase(state.removeComponents, component);
    }
}

// Covers the object, its components and its whole subtree, because deleting the object deletes
// them as well.
void SceneManager::ForgetBeforeDelete(GameObject* object) {
    ManagerState& state = State();
    for (const auto& component : object->components) {
        ForgetBeforeDelete(component.get());
    }
    if (object->hasDelayedDestroy) {
        std::erase_if(state.delayedRemovals, [object](const DelayedRemoval& each) { return each.object == object; });
    }
    if (object->inRemovalList) {
        std::erase(state.removeObjects, object);
    }
    for (const auto& child : object->children) {
        ForgetBeforeDelete(child.get());
    }
}

void SceneManager::DontDestroyOnLoad(GameObject* object) {
    if (!object) {
        return;
    }
    // A child would have to be torn out of its parent, so it is refused with a warning and stays
    // where it is.
    if (object->parent) {
        Log::Warningf("DontDestroyOnLoad(\"{}\"): only root objects can be kept across scenes", object->Path());
        return;
    }
    Scene& persistent = PersistentScene();
    // Already kept: asking again changes nothing and logs nothing.
    if (object->home == &persistent.objects) {
        return;
    }
    if (!object->home || object->home->holdsTemplates || object->destroyPending) {
        Log::Warningf("DontDestroyOnLoad(\"{}\"): only live scene objects can be kept across scenes", object->name);
        return;
    }
    // Ownership passes straight from the old scene's list to the persistent one, so the object is
    // not deleted and pointers to it stay valid.
    AdoptRoot(persistent, object->ReleaseFromOwner());
}

// ---------------------------------------------------------------------------------------------
// Broadcasts

namespace {

// An inactive object cuts off its whole subtree, so components below it are not collected.
void CollectAwake(const GameObject& object, std::vector<Component*>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (component->awoken() && !component->IsDestroyed()) {
            out.push_back(component);
        }
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        CollectAwake(*object.Child(i), out);
    }
}

// Returns a snapshot, persistent scene first, so the broadcasts do not walk the hierarchy while
// hooks change it. Components added by a hook miss the broadcast in progress.
std::vector<Component*> AwakeComponents() {
    std::vector<Component*> components;
    Scene& persistent = SceneManager::PersistentScene();
    for (size_t i = 0; i < persistent.RootCount(); ++i) {
        CollectAwake(*persistent.Root(i), components);
    }
    Scene* active = SceneManager::ActiveScene();
    for (size_t i = 0; i < active->RootCount(); ++i) {
        CollectAwake(*active->Root(i), components);
    }
    return components;
}

}  // namespace

void SceneManager::BroadcastApplicationPause(bool paused) {
    for (Component* component : AwakeComponents()) {
        // Tested again because an earlier hook in this broadcast may have destroyed the component.
        // Destroy only marks, so the pointer can still be read.
        if (!component->IsDestroyed()) {
            RunGuarded(*component, "OnApplicationPause", [component, paused] { component->OnApplicationPause(paused); });
        }
    }
}

void SceneManager::BroadcastApplicationQuit() {
    // Same snapshot and second test as for the pause broadcast; nothing is unloaded here.
    for (Component* component : AwakeComponents()) {
        if (!component->IsDestroyed()) {
            RunGuarded(*component, "OnApplicationQuit", [component] { component->OnApplicationQuit(); });
        }
    }
}

// Returns the manager to its empty state. The scenes are unloaded properly, so the removal hooks
// of their objects run; ActiveScene and PersistentScene make new ones when next asked.
void SceneManager::Reset() {
    ManagerState& state = State();
    state.loadRequested = false;
    state.requestedIndex = -1;
    state.requestedFile.clear();
    state.sceneList.clear();
    if (state.active) {
        UnloadScene(*state.active);
        state.active.reset();
    }
    if (state.persistent) {
        UnloadScene(*state.persistent);
        state.persistent.reset();
    }
    // Cleared after the unloading, which itself uses these lists to run hooks and free objects.
    state.updates.clear();
    state.updateHoles = 0;
    state.starts.clear();
    state.delayedRemovals.clear();
    state.removeObjects.clear();
    state.removeComponents.clear();
}

}  // namespace bw
