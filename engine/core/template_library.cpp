/*
 * Stores named object trees and duplicates any tree in two stages. The first stage builds the
 * whole copy with empty components, recording each source object with its counterpart in a map and
 * an ordered list. The second walks that list and fills the fields, using the map to turn
 * references inside the source tree into references inside the copy. The order matters: a
 * reference may point to an object later in the tree, so every counterpart must exist before
 * fields are read. Placement under a parent or in the active scene comes last.
 */
#include "engine/core/template_library.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/field_copy.h"
#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace bw {

using nlohmann::json;

TemplateLibrary::TemplateLibrary(Scene* scene) {
    set.scene = scene;
    set.holdsTemplates = true;
}

TemplateLibrary::~TemplateLibrary() = default;

// Compares names one by one in the order they were added. The returned pointer stays owned by the
// library.
GameObject* TemplateLibrary::Find(std::string_view name) const {
    for (const auto& [templateName, root] : named) {
        if (templateName == name) {
            return root;
        }
    }
    return nullptr;
}

std::vector<std::string> TemplateLibrary::Names() const {
    std::vector<std::string> names;
    for (const auto& [templateName, root] : named) {
        names.push_back(templateName);
    }
    return names;
}

// A duplicate name leaves the first template in place, and the rejected tree is destroyed when
// root goes out of scope.
bool TemplateLibrary::Add(std::string name, std::unique_ptr<GameObject> root) {
    if (Has(name)) {
        return false;
    }
    root->home = &set;
    // named keeps a plain pointer while set.roots owns the tree, so the pointer has to be taken
    // before root is moved on the next line.
    named.emplace_back(std::move(name), root.get());
    set.roots.push_back(std::move(root));
    return true;
}

namespace {

using CopyMap = std::unordered_map<const GameObject*, GameObject*>;

// References are written as indices into the tables below, so that the reader can map them
// to the copy (inside the source tree) or keep them (outside).
class CopyEncoder : public ReferenceEncoder {
public:
    void EncodeObject(const GameObject& object, json& out) override {
        // The index is the table size before the push, so the first reference is written as 0 and
        // the second as 1. An object referenced twice simply gets two entries.
        out = json{{"object", objects.size()}};
        objects.push_back(&object);
    }
    void EncodeComponent(const Component& component, json& out) override {
        out = json{{"component", components.size()}};
        components.push_back(&component);
    }

    std::vector<const GameObject*> objects;
    std::vector<const Component*> components;
};

class CopyResolver : public ReferenceResolver {
public:
    CopyResolver(const CopyEncoder& encoder, const CopyMap& copies) : encoder(encoder), copies(copies) {}

    GameObject* ResolveObject(const json& value) override {
        // at() throws on a missing key or an index outside the table; CopyFieldsThroughJson
        // catches that and logs it for the component.
        const GameObject* source = encoder.objects.at(value.at("object").get<size_t>());
        auto copy = copies.find(source);
        return copy != copies.end() ? copy->second : const_cast<GameObject*>(source);
    }

    Component* ResolveComponent(const json& value, const ComponentType& type) override {
        (void)type;
        const Component* source = encoder.components.at(value.at("component").get<size_t>());
        const GameObject* owner = source->gameObject();
        auto copy = owner ? copies.find(owner) : copies.end();
        if (copy == copies.end()) {
            return const_cast<Component*>(source);
        }
        // Components are matched by position: CopyBelow attaches them in source order, so the
        // source's component 2 corresponds to the copy's component 2.
        for (size_t i = 0; i < owner->ComponentCount(); ++i) {
            if (owner->ComponentAt(i) == source) {
                return copy->second->ComponentAt(i);
            }
        }
        return nullptr;
    }

private:
    const CopyEncoder& encoder;
    const CopyMap& copies;
};

}  // namespace

// Copies names, flags, local transforms and (empty) components of the tree, detached.
std::unique_ptr<GameObject> TemplateLibrary::CopyTree(const GameObject& source, CopyMap& copies, CopyOrder& order) {
    auto copy = std::make_unique<GameObject>(source.name);
    copy->SetActive(source.activeSelf());
    copy->SetLocalPosition(source.localPosition());
    copy->SetLocalRotation(source.localRotation());
    copy->SetLocalScale(source.localScale());
    copy->layer = source.layer;
    // Children are handled through CopyBelow, which calls back here for each child, so the two
    // functions recurse together down the tree.
    CopyBelow(source, *copy, copies, order);
    return copy;
}

// target stands for source: it gets source's (empty) components and a copy of its children.
void TemplateLibrary::CopyBelow(const GameObject& source, GameObject& target, CopyMap& copies, CopyOrder& order) {
    // The pair is recorded before descending, which puts parents ahead of children. For A with
    // children B and D, where B has child C, the order is A, B, C, D.
    copies.emplace(&source, &target);
    order.emplace_back(&source, &target);
    for (size_t i = 0; i < source.ComponentCount(); ++i) {
        const Component* component = source.ComponentAt(i);
        // The new component starts with its type's defaults; only the enabled flag is carried over
        // here, and the field pass does the rest.
        Component* fresh = component->NewOfSameType();
        fresh->SetEnabled(component->enabled());
        target.Attach(fresh);
    }
    for (size_t i = 0; i < source.ChildCount(); ++i) {
        target.AdoptChild(CopyTree(*source.Child(i), copies, order));
    }
}

namespace {

// The counterpart in the copy of what lies inside the copied tree; the rest is kept.
class TreeReferences : public ReferenceMap {
public:
    explicit TreeReferences(const std::unordered_map<const GameObject*, GameObject*>& copies) : copies(copies) {}

    // A null original is never a key in the map, so it comes back as null.
    GameObject* MapObject(GameObject* original) const override {
        auto copy = copies.find(original);
        return copy != copies.end() ? copy->second : original;
    }

    // Unlike MapObject, this reads through original, so it must not be null.
    Component* MapComponent(Component* original) const override {
        const GameObject* owner = original->gameObject();
        auto copy = owner ? copies.find(owner) : copies.end();
        if (copy == copies.end()) {
            return original;
        }
        for (size_t i = 0; i < owner->ComponentCount(); ++i) {
            if (owner->ComponentAt(i) == original) {
                return copy->second->ComponentAt(i);
            }
        }
        return nullptr;
    }

private:
    const std::unordered_map<const GameObject*, GameObject*>& copies;
};

// Called inside a catch block: logs the exception being handled, with its field when it names one.
void LogCopyError(const GameObject& source, const GameObject& from, const Component& original) {
    // Rethrowing recovers the exception's type without passing it in; with no exception in flight,
    // the bare throw would end the program.
    try {
        throw;
    } catch (const FieldError& error) {
        Log::Errorf("copy of \"{}\": object \"{}\" component \"{}\" field \"{}\": {}", source.name, from.Path(),
                    original.TypeName(), error.field, error.what());
    } catch (const std::exception& error) {
        Log::Errorf("copy of \"{}\": object \"{}\" component \"{}\": {}", source.name, from.Path(),
                    original.TypeName(), error.what());
    }
}

}  // namespace

// Each component's fields: values first, then references, as the scene loader reads them. A
// component whose fields fail keeps what was read before the failure; the others go on.
void TemplateLibrary::CopyFields(const GameObject& source, const CopyMap& copies, const CopyOrder& order) {
    // One recording serves every copy, so that a copy allocates nothing for its fields once
    // warm. A copy made from inside a Reflect (none should be) records on its own.
    static thread_local FieldRecorder shared;
    // Set while shared is in use on this thread, so a nested copy cannot clear the recording an
    // outer one is still reading.
    static thread_local bool sharedBusy = false;
    std::unique_ptr<FieldRecorder> own;
    if (sharedBusy) {
        own = std::make_unique<FieldRecorder>();
    }
    FieldRecorder& recorded = own ? *own : shared;
    sharedBusy = true;

    TreeReferences references(copies);
    for (const auto& [from, to] : order) {
        for (size_t i = 0; i < from->ComponentCount(); ++i) {
            Component* original = from->ComponentAt(i);
            Component* copy = to->ComponentAt(i);
            // A true result means the component's fields are done, so the recording and both
            // Reflect passes are skipped.
            if (copy->CopyFieldsFrom(*original)) {
                continue;
            }
            // The try block covers one component, so a failure is logged and the loop moves on to
            // the next.
            try {
                // Without clearing, fields of the previously recorded component would still be in
                // the recorder.
                recorded.Clear();
                original->Reflect(recorded);
                RecordedFieldReader values(recorded, RecordedFieldReader::Pass::Values);
                copy->Reflect(values);
                RecordedFieldReader referencesPass(recorded, RecordedFieldReader::Pass::References, &references);
                copy->Reflect(referencesPass);
            } catch (const std::exception&) {
                LogCopyError(source, *from, *original);
            }
        }
    }
    // Only the call that took shared releases it; a nested call with its own recorder leaves the
    // flag set for the outer one.
    if (!own) {
        sharedBusy = false;
    }
}

void TemplateLibrary::CopyFieldsThroughJson(const GameObject& source, const CopyMap& copies,
                                            const CopyOrder& order) {
    for (const auto& [from, to] : order) {
        for (size_t i = 0; i < from->ComponentCount(); ++i) {
            Component* original = from->ComponentAt(i);
            Component* copy = to->ComponentAt(i);
            try {
                // Each component gets a new encoder, so indices restart at 0 and the resolver must
                // use the same encoder that wrote them.
                CopyEncoder encoder;
                JsonFieldWriter writer(encoder, JsonFieldWriter::Rotations::Quaternion);
                original->Reflect(writer);
                JsonFieldReader values(writer.Result(), JsonFieldReader::Pass::Values);
                copy->Reflect(values);
                CopyResolver resolver(encoder, copies);
                JsonFieldReader references(writer.Result(), JsonFieldReader::Pass::References, &resolver);
                copy->Reflect(references);
            } catch (const std::exception&) {
                LogCopyError(source, *from, *original);
            }
        }
    }
}

// CopyBelow enters source and target as the first pair, which is how references to source end up
// at target. A component already on target would shift the positions by which fields and
// references are matched.
void TemplateLibrary::CopyContents(const GameObject& source, GameObject& target) {
    CopyMap copies;
    CopyOrder order;
    CopyBelow(source, target, copies, order);
    CopyFields(source, copies, order);
}

GameObject* TemplateLibrary::Copy(const GameObject& source, GameObject* parent, const glm::vec3* position,
                                  const glm::quat* rotation, FieldCopy fields) {
    CopyMap copies;
    CopyOrder order;
    std::unique_ptr<GameObject> root = CopyTree(source, copies, order);
    if (fields == FieldCopy::Direct) {
        CopyFields(source, copies, order);
    } else {
        CopyFieldsThroughJson(source, copies, order);
    }

    if (parent) {
        // World values are converted to the parent's space: with an unrotated, unscaled parent at
        // (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0). A value not given keeps the
        // source's local one.
        root->SetLocalPosition(position ? parent->InverseTransformPoint(*position) : source.localPosition());
        root->SetLocalRotation(rotation ? glm::inverse(parent->Rotation()) * *rotation : source.localRotation());
    } else {
        // A root's local transform is its world transform, so the source's world values are the
        // defaults. A source at local (1, 0, 0) under a plain parent at (5, 0, 0) is copied to (6,
        // 0, 0). Scale stays the source's local scale.
        root->SetLocalPosition(position ? *position : source.Position());
        root->SetLocalRotation(rotation ? *rotation : source.Rotation());
    }

    // Taken before the move below empties root; afterwards the parent or the scene owns the tree.
    GameObject* placed = root.get();
    if (parent) {
        parent->AdoptChild(std::move(root));
    } else {
        // This path dereferences the active scene, so a copy without a parent needs one to exist.
        SceneManager::AdoptRoot(*SceneManager::ActiveScene(), std::move(root));
    }
    return placed;
}

}  // namespace bw
