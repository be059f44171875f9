/*
 * Reads a button's click bindings from JSON, turns their target paths into objects, and runs them
 * on a click. The work has two stages, because a path may name an object that does not exist yet
 * while its button is being read: Reflect checks each operation and its argument and stores the
 * path as text, then ResolveSceneBindings walks the loaded scene and its templates and fills in
 * the pointers. Click passes the bindings to UiActions and then calls the handlers added from
 * code. The rest derives the interactable and pressed state that picks the tint.
 */
#include "engine/ui/ui_button.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/render/render_components.h"
#include "engine/ui/ui_canvas_group.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace bw {

namespace {

using nlohmann::json;

// Used only in the error for an unknown operation, so that the message shows the valid names.
std::string RegisteredNames() {
    std::string joined;
    for (const std::string& name : UiActions::Names()) {
        joined += joined.empty() ? "" : ", ";
        joined += name;
    }
    return joined.empty() ? "none" : joined;
}

// A null pointer means the key was absent, which differs from a JSON null. An operation without an
// argument accepts both; the others reject both, each with its own message. Kinds are matched by
// JSON type: Float accepts 2, but Int refuses 2.0.
UiArgument ReadArgument(const std::string& call, UiArgumentKind kind, const json* given) {
    if (kind == UiArgumentKind::None) {
        if (given && !given->is_null()) {
            throw FieldError(fmt::format("operation \"{}\" takes no argument, got {}", call, JsonPreview(*given)));
        }
        return UiArgument::None();
    }
    const std::string expectation =
        fmt::format("operation \"{}\" takes an argument of kind {}", call, UiArgumentKindName(kind));
    if (!given) {
        throw FieldError(expectation + ", none given");
    }
    switch (kind) {
        case UiArgumentKind::Int:
            if (given->is_number_integer()) return UiArgument::Int(given->get<int>());
            break;
        case UiArgumentKind::Float:
            if (given->is_number()) return UiArgument::Float(given->get<float>());
            break;
        case UiArgumentKind::Bool:
            if (given->is_boolean()) return UiArgument::Bool(given->get<bool>());
            break;
        case UiArgumentKind::String:
            if (given->is_string()) return UiArgument::String(given->get<std::string>());
            break;
        case UiArgumentKind::None: break;
    }
    throw FieldError(fmt::format("{}, got {}", expectation, JsonPreview(*given)));
}

// The inverse of ReadArgument; Reflect skips the key for kind None, so the null is not written by
// it.
json WriteArgument(const UiArgument& argument) {
    switch (argument.kind) {
        case UiArgumentKind::Int: return argument.intValue;
        case UiArgumentKind::Float: return argument.floatValue;
        case UiArgumentKind::Bool: return argument.boolValue;
        case UiArgumentKind::String: return argument.stringValue;
        case UiArgumentKind::None: break;
    }
    return nullptr;
}

// Unknown keys are rejected first, so a misspelt "target" is reported instead of silently making
// the button its own target. The operation is looked up before the argument is read, because its
// entry decides which kind is valid. The target stays a path here; ResolveTree finds the object.
UiClickBinding ReadBinding(const json& entry) {
    if (!entry.is_object()) {
        throw FieldError::Expected("an array of {\"call\", \"target\", \"argument\"} objects", entry);
    }
    for (const auto& [key, value] : entry.items()) {
        if (key != "call" && key != "target" && key != "argument") {
            throw FieldError(fmt::format("unknown key \"{}\" in a binding (a binding has call, target, argument)", key));
        }
    }
    auto call = entry.find("call");
    if (call == entry.end() || !call->is_string()) {
        throw FieldError("a binding needs \"call\": the name of a registered operation");
    }
    UiClickBinding binding;
    binding.call = call->get<std::string>();
    const UiActions::Entry* action = UiActions::Find(binding.call);
    if (!action) {
        throw FieldError(fmt::format("unknown operation \"{}\" (registered: {})", binding.call, RegisteredNames()));
    }
    auto argument = entry.find("argument");
    binding.argument = ReadArgument(binding.call, action->argument, argument != entry.end() ? &*argument : nullptr);
    auto target = entry.find("target");
    if (target != entry.end() && !target->is_null()) {
        if (!target->is_string()) {
            throw FieldError::Expected("a target path string or null", *target);
        }
        binding.targetPath = target->get<std::string>();
    }
    return binding;
}

// A binding's target path, read like every reference: from the scene root, "@Template/...",
// or "." / "./X" inside a template (templateRoot).
GameObject* FindTarget(const Scene& scene, GameObject* templateRoot, const std::string& path) {
    if (path == "." || path.starts_with("./")) {
        if (!templateRoot) {
            throw FieldError(fmt::format("target \"{}\" is relative, which only a template may use", path));
        }
        // Dropping the first two characters turns "./Panel/Ok" into "Panel/Ok", searched from the
        // template's root.
        return path == "." ? templateRoot : templateRoot->Find(std::string_view(path).substr(2));
    }
    if (path.starts_with("@")) {
        const size_t slash = path.find('/');
        // For "@Dialog/Ok" the slash is at 7, so six characters from 1 give the template "Dialog"
        // and the search below continues with "Ok". Without a slash the rest of the path is the
        // template name and its root is the target.
        GameObject* root = scene.Template(std::string_view(path).substr(1, slash == std::string::npos ? std::string::npos : slash - 1));
        if (!root || slash == std::string::npos) {
            return root;
        }
        return root->Find(std::string_view(path).substr(slash + 1));
    }
    return scene.FindPath(path);
}

// Depth-first over the object and all its descendants; the same templateRoot is passed down, so
// "." means the template's root at any depth.
void ResolveTree(const Scene& scene, GameObject* templateRoot, GameObject& object) {
    for (UiButton* button : object.GetComponents<UiButton>()) {
        for (UiClickBinding& binding : button->onClick) {
            // An empty path needs no lookup, since Click falls back to the button's own object. A
            // target already set is kept, so resolving again only handles what is still open.
            if (binding.targetPath.empty() || binding.target) {
                continue;
            }
            // A path that finds nothing and a path that is malformed end in the same SceneError,
            // which adds the object that FindTarget does not know.
            std::string problem;
            try {
                binding.target = FindTarget(scene, templateRoot, binding.targetPath);
                if (!binding.target) {
                    problem = fmt::format("target \"{}\" names nothing", binding.targetPath);
                }
            } catch (const FieldError& error) {
                problem = error.what();
            }
            if (!problem.empty()) {
                throw SceneError(fmt::format("object \"{}\" component \"UiButton\" field \"onClick\": {}",
                                             ReferencePath(object), problem));
            }
        }
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        ResolveTree(scene, templateRoot, *object.Child(i));
    }
}

}  // namespace

// Scene roots pass no template root, which makes "." and "./X" an error there; each template
// passes its own root.
void UiButton::ResolveSceneBindings(const Scene& scene) {
    for (size_t i = 0; i < scene.RootCount(); ++i) {
        ResolveTree(scene, nullptr, *scene.Root(i));
    }
    for (const std::string& name : scene.Templates().Names()) {
        GameObject* root = scene.Template(name);
        ResolveTree(scene, root, *root);
    }
}

// One description serves both directions: the first onClick lambda writes the bindings, the second
// reads them.
void UiButton::Reflect(FieldVisitor& visitor) {
    visitor.Field("interactable", interactable);
    visitor.Field("targetGraphic", targetGraphic);
    ColorField(visitor, "normalColor", normalColor);
    ColorField(visitor, "pressedColor", pressedColor);
    ColorField(visitor, "disabledColor", disabledColor);
    visitor.Field("pressedScale", pressedScale);
    visitor.Custom(
        "onClick",
        [&](json& out) {
            out = json::array();
            for (const UiClickBinding& binding : onClick) {
                json entry{{"call", binding.call}};
                // Keys that hold nothing are left out, and ReadBinding takes their absence as no
                // argument and no target.
                if (binding.argument.kind != UiArgumentKind::None) entry["argument"] = WriteArgument(binding.argument);
                if (!binding.targetPath.empty()) entry["target"] = binding.targetPath;
                out.push_back(std::move(entry));
            }
        },
        [&](const json& in) {
            if (!in.is_array()) {
                throw FieldError::Expected("an array of {\"call\", \"target\", \"argument\"} objects", in);
            }
            // Filled aside and moved in at the end, so a bad entry throws with the old bindings
            // still intact.
            std::vector<UiClickBinding> read;
            for (const json& entry : in) {
                read.push_back(ReadBinding(entry));
            }
            onClick = std::move(read);
        });
    // The resolved targets travel as references, so that a copy's bindings point into the copy.
    // Scene files give targets inside "onClick"; the scene check resolves them after loading.
    std::vector<GameObject*> targets;
    // Must follow the onClick field: targets pair with bindings by index, so the list has to be
    // built from the bindings as they stand after that step.
    for (const UiClickBinding& binding : onClick) {
        targets.push_back(binding.target);
    }
    visitor.Field("onClickTargets", targets);
    // A list of another length cannot be paired by index, so the targets are then left as they
    // were.
    if (targets.size() == onClick.size()) {
        for (size_t i = 0; i < targets.size(); ++i) {
            onClick[i].target = targets[i];
        }
    }
}

// The id is what RemoveClickHandler needs; the counter only moves forward, so removing a handler
// does not free its id for the next one.
int UiButton::AddClickHandler(std::function<void()> handler) {
    const int id = nextHandlerId++;
    handlers.emplace_back(id, std::move(handler));
    return id;
}

void UiButton::RemoveClickHandler(int id) {
    std::erase_if(handlers, [id](const auto& entry) { return entry.first == id; });
}

// Leaves targetPath empty, so ResolveTree passes the binding over. A null target means the
// button's own object, and the operation name is first looked up when Click invokes it.
void UiButton::AddBinding(std::string call, GameObject* target, UiArgument argument) {
    UiClickBinding binding;
    binding.call = std::move(call);
    binding.argument = std::move(argument);
    binding.target = target;
    onClick.push_back(std::move(binding));
}

// The walk starts at the button's own object and goes up to the root. A single active group with
// interactable off is enough to block the button, even if a group nearer to it allows input;
// disabled groups are ignored.
bool UiButton::IsInteractable() const {
    if (!interactable) {
        return false;
    }
    for (const GameObject* object = gameObject(); object; object = object->Parent()) {
        const UiCanvasGroup* group = object->GetComponent<UiCanvasGroup>();
        if (group && group->isActiveAndEnabled() && !group->interactable) {
            return false;
        }
    }
    return true;
}

// Bindings run before code handlers, each in the order added. IsInteractable is not consulted
// here, so a caller that wants that rule asks first.
void UiButton::Click() {
    // Copies: a handler may change the bindings or handlers, or destroy the button.
    const std::vector<UiClickBinding> bindings = onClick;
    const auto code = handlers;
    GameObject* own = gameObject();
    for (const UiClickBinding& binding : bindings) {
        GameObject* target = binding.target ? binding.target : own;
        if (target) {
            UiActions::Invoke(binding.call, *target, binding.argument);
        }
    }
    for (const auto& [id, handler] : code) {
        handler();
    }
}

// Can be null, when no graphic is set and the object has no UiImage.
UiImage* UiButton::Graphic() const { return targetGraphic ? targetGraphic : GetComponent<UiImage>(); }

// Disabled wins over pressed: a button blocked by a group while held down shows disabledColor.
glm::vec4 UiButton::CurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    if (pressed) return pressedColor;
    return normalColor;
}

void UiButton::SetPressed(bool value) {
    // Repeated calls with the same value stop here and do not mark the layout dirty again.
    if (pressed == value) {
        return;
    }
    pressed = value;
    if (UiRect* rect = GetComponent<UiRect>()) {
        rect->MarkLayoutDirty();
    }
}

void UiButton::OnDisable() {
    // Cleared directly, not through SetPressed, so a button enabled again starts unpressed and no
    // layout is marked dirty here.
    pressed = false;
    if (UiEventSystem* events = UiEventSystem::Current()) {
        events->Forget(*this);
    }
    UiPart::OnDisable();
}

}  // namespace bw
