/*
 * Turns the JSON text of a scene into a Scene, in two passes over the same data. The first pass
 * reads the document: included template files, then the document's own templates, then the scene
 * objects, creating every object and component and setting plain values. References between
 * objects wait for the second pass, because a path may lead to something built later. That pass
 * resolves the templates' references, fills the objects made from templates, then resolves the
 * scene's own references. Registered validators see the finished scene last, and a failure at any
 * stage leaves as a SceneError that names the file.
 */
#include "engine/core/scene_loader.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"
#include "engine/core/layers.h"
#include "engine/core/scene.h"

namespace bw {

using nlohmann::json;

// Empty parts are left out of the location. With file "a.json", object "Boat", component "Mover"
// and field "speed" the text reads: a.json: object "Boat" component "Mover" field "speed":
// message.
SceneError SceneError::At(std::string_view file, std::string_view objectPath, std::string_view component,
                          std::string_view field, std::string_view message) {
    std::string where;
    if (!objectPath.empty()) {
        where += fmt::format(" object \"{}\"", objectPath);
    }
    if (!component.empty()) {
        where += fmt::format(" component \"{}\"", component);
    }
    if (!field.empty()) {
        where += fmt::format(" field \"{}\"", field);
    }
    // Each part in the location starts with its own space, so an empty location needs its own
    // format; the one below would give "a.json:: message".
    if (where.empty()) {
        return SceneError(fmt::format("{}: {}", file, message));
    }
    return SceneError(fmt::format("{}:{}: {}", file, where, message));
}

namespace {

// Bounds the recursion of BuildObject. Roots have depth 0 and the test is "greater than", so depth
// 200 is still accepted and a child at depth 201 is refused.
constexpr int kDeepestNesting = 200;

// Used only for the text of error messages. ReadDocument spells out the accepted keys itself and
// puts "name" in front of this list, so a new key has to be added in both places.
constexpr std::array<std::string_view, 3> kSceneKeys{"objects", "templates", "include_templates"};
// Also message text only. What an object accepts is decided in BuildObject, by the fields its
// reader visits plus the structural list there.
constexpr std::array<std::string_view, 9> kObjectKeys{"name",  "active", "position",   "rotation", "scale",
                                                      "layer", "template", "components", "children"};
// Keys that belong to the loader and not to the component's own fields, so the unknown-field check
// in BuildComponent must not report them.
constexpr std::array<std::string_view, 2> kComponentReserved{"type", "enabled"};

std::string JoinNames(std::span<const std::string_view> names) {
    std::string joined;
    for (std::string_view name : names) {
        joined += joined.empty() ? "" : ", ";
        joined += name;
    }
    return joined;
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string joined;
    for (const std::string& name : names) {
        joined += joined.empty() ? "" : ", ";
        joined += name;
    }
    return joined;
}

// substr clamps the length, so a text shorter than the prefix compares unequal and does not throw.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "[json.exception.parse_error.101] parse error at line 3, column 5: ..." -> "line 3, column 5: ...".
std::string ParseErrorText(const json::parse_error& error) {
    std::string text = error.what();
    size_t bracket = text.find("] ");
    // The cut is made only when the text begins with "[", so a "] " further inside a message
    // without the exception tag does not swallow its beginning.
    if (StartsWith(text, "[") && bracket != std::string::npos) {
        text.erase(0, bracket + 2);
    }
    if (StartsWith(text, "parse error at ")) {
        text.erase(0, std::string_view("parse error at ").size());
    } else if (StartsWith(text, "parse error: ")) {
        // This form carries no position; the text after it is kept as it is.
        text.erase(0, std::string_view("parse error: ").size());
    }
    return text;
}

bool ReadWholeFile(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    std::stringstream buffer;
    // For an empty file this inserts nothing and sets the fail bit on buffer, not on the file
    // stream. The function then returns true with an empty text, and the JSON parser is what
    // reports the problem.
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

}  // namespace

// Builds one scene from its file and the template files it includes.
class SceneLoader::Builder {
public:
    explicit Builder(Scene& scene) : scene(scene) {}

    void ReadDocument(const std::string& file, std::string_view text, bool isTemplateFile);
    void ResolveReferences();

private:
    // A component whose references are resolved once everything is built.
    struct Pending {
        Component* component = nullptr;
        // Points into one of the Builder's documents, so it is valid only while the Builder lives.
        const json* fields = nullptr;
        std::string file;
        std::string objectPath;
        // Null for a component of a scene object. ReadTemplates sets it for components of a
        // template, and ResolveReferences uses it to tell the two groups apart.
        GameObject* templateRoot = nullptr;
    };
    // A scene object made from a template, filled in once the templates' references are known.
    struct Instance {
        // Neither pointer owns anything: the object belongs to the scene's tree, the source to the
        // scene's template library.
        GameObject* object = nullptr;
        const GameObject* source = nullptr;
    };

    class PathResolver;

    const json& Parse(const std::string& file, std::string_view text);
    void ReadIncludes(const std::string& file, const json& includes);
    void ReadTemplates(const std::string& file, const json& templates);
    std::unique_ptr<GameObject> BuildObject(const std::string& file, const json& data, const std::string& parentPath,
                                            size_t index, std::string_view templateName, int depth);
    void BuildComponent(const std::string& file, const json& data, GameObject& object, const std::string& objectPath,
                        size_t index);

    Scene& scene;
    // Held through unique_ptr so that a parsed document keeps its address when the vector grows.
    // Reading an include adds a document while the including one is still being walked, and
    // Pending::fields points inside them until references are resolved.
    std::vector<std::unique_ptr<json>> documents;
    std::vector<Pending> pending;
    std::vector<Instance> instances;
    // True while BuildObject works below a template root, at whatever depth; it makes the
    // "template" key an error there.
    bool readingTemplates = false;
    // Canonical paths of the documents read so far, the scene file's own included.
    std::set<std::string> includedFiles;
};

// Turns a path string into an object for one component. "." and "./Arm" start at the component's
// own template root, "@Worker/Arm" starts at the named template, and other paths start at the
// scene's roots. A path that leads nowhere throws, so a reference never ends up silently null
// because of a misspelling.
class SceneLoader::Builder::PathResolver : public ReferenceResolver {
public:
    PathResolver(const Scene& scene, GameObject* templateRoot) : scene(scene), templateRoot(templateRoot) {}

    GameObject* ResolveObject(const json& value) override {
        if (!value.is_string()) {
            throw FieldError::Expected("a path string or null", value);
        }
        const std::string& path = value.get_ref<const std::string&>();
        GameObject* found = nullptr;
        if (path == "." || StartsWith(path, "./")) {
            if (!templateRoot) {
                throw FieldError(fmt::format("path \"{}\" is relative, which only a template may use", path));
            }
            found = path == "." ? templateRoot : templateRoot->Find(std::string_view(path).substr(2));
        } else if (StartsWith(path, "@")) {
            size_t slash = path.find('/');
            // For "@Worker/Arm" the slash is at 7, so the name is the 6 characters from 1,
            // "Worker", and the lookup below gets "Arm". Without a slash the name runs to the end
            // and the template root itself is the result.
            std::string name = path.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
            GameObject* root = scene.Template(name);
            if (!root) {
                throw FieldError(fmt::format("no template \"{}\" (path \"{}\")", name, path));
            }
            found = slash == std::string::npos ? root : root->Find(std::string_view(path).substr(slash + 1));
        } else {
            // Templates may use such paths too, but their references are resolved before objects
            // made from templates are filled, so from a template nothing inside such an object can
            // be found yet.
            found = scene.FindPath(path);
        }
        if (!found) {
            throw FieldError(fmt::format("no object at path \"{}\"", path));
        }
        return found;
    }

private:
    const Scene& scene;
    GameObject* templateRoot;
};

// The returned reference stays valid for the life of the Builder, also when later calls add more
// documents.
const json& SceneLoader::Builder::Parse(const std::string& file, std::string_view text) {
    try {
        documents.push_back(std::make_unique<json>(json::parse(text)));
    } catch (const json::parse_error& error) {
        throw SceneError(fmt::format("{}: malformed JSON at {}", file, ParseErrorText(error)));
    }
    return *documents.back();
}

// Reads a scene file or a template file, and for includes is re-entered through ReadIncludes. The
// order matters: includes and templates come before objects, because an object that names a
// template looks it up at once in BuildObject.
void SceneLoader::Builder::ReadDocument(const std::string& file, std::string_view text, bool isTemplateFile) {
    const json& document = Parse(file, text);
    if (!document.is_object()) {
        throw SceneError(fmt::format("{}: expected a JSON object at the top level, got {}", file, JsonPreview(document)));
    }
    // Checked before anything is built, so a misspelled key such as "object" is an error and not a
    // scene that loads empty.
    for (const auto& [key, value] : document.items()) {
        bool known = key == "templates" || key == "include_templates";
        if (!isTemplateFile) {
            known = known || key == "objects" || key == "name";
        }
        if (!known) {
            std::string expected = isTemplateFile ? "templates, include_templates" : "name, " + JoinNames(kSceneKeys);
            throw SceneError(fmt::format("{}: field \"{}\": unknown field (a {} file has {})", file, key,
                                         isTemplateFile ? "template" : "scene", expected));
        }
    }
    // The contains test must precede the lookup: operator[] on a const json object has undefined
    // behaviour for a missing key. The same holds for the other lookups in this file.
    if (!isTemplateFile && document.contains("name")) {
        if (!document["name"].is_string()) {
            throw SceneError(fmt::format("{}: field \"name\": expected a string, got {}", file,
                                         JsonPreview(document["name"])));
        }
        scene.name = document["name"].get<std::string>();
    }

    // Recorded before the includes are read, so that a file including itself, or two files
    // including each other, find the entry and stop. weakly_canonical also accepts a path that
    // does not exist, which matters when LoadText is given a name with no file behind it.
    includedFiles.insert(std::filesystem::weakly_canonical(file).string());
    if (document.contains("include_templates")) {
        ReadIncludes(file, document["include_templates"]);
    }
    if (document.contains("templates")) {
        ReadTemplates(file, document["templates"]);
    }
    if (isTemplateFile || !document.contains("objects")) {
        return;
    }
    const json& objects = document["objects"];
    if (!objects.is_array()) {
        throw SceneError(fmt::format("{}: field \"objects\": expected an array of objects, got {}", file,
                                     JsonPreview(objects)));
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        std::unique_ptr<GameObject> root = BuildObject(file, objects[i], "", i, "", 0);
        // A root has no parent to be reached through, so it is tied to its set here. The pointer
        // leads into the Scene, which can be neither copied nor moved.
        root->home = &scene.objects;
        scene.objects.roots.push_back(std::move(root));
    }
}

void SceneLoader::Builder::ReadIncludes(const std::string& file, const json& includes) {
    if (!includes.is_array()) {
        throw SceneError(fmt::format("{}: field \"include_templates\": expected an array of file names, got {}", file,
                                     JsonPreview(includes)));
    }
    // Names are relative to the including file, not to the scene: "common/a.json" included by
    // "scenes/start.json" is "scenes/common/a.json", and its own includes are then looked up in
    // "scenes/common".
    std::filesystem::path folder = std::filesystem::path(file).parent_path();
    for (const json& include : includes) {
        if (!include.is_string()) {
            throw SceneError(fmt::format("{}: field \"include_templates\": expected an array of file names, got {}",
                                         file, JsonPreview(include)));
        }
        std::string included = (folder / include.get<std::string>()).string();
        // Different spellings of one file, such as "a.json" and "../scenes/a.json", must compare
        // equal here; otherwise its templates would be read again and rejected as defined twice.
        std::string canonical = std::filesystem::weakly_canonical(included).string();
        if (includedFiles.contains(canonical)) {
            continue;  // included already (or including itself)
        }
        std::string text;
        if (!ReadWholeFile(included, text)) {
            throw SceneError(fmt::format("{}: cannot open file (included by {})", included, file));
        }
        ReadDocument(included, text, true);
    }
}

void SceneLoader::Builder::ReadTemplates(const std::string& file, const json& templates) {
    if (!templates.is_object()) {
        throw SceneError(fmt::format("{}: field \"templates\": expected an object of named templates, got {}", file,
                                     JsonPreview(templates)));
    }
    for (const auto& [name, data] : templates.items()) {
        // Template names share one space across the scene file and its includes. Keys within one
        // parsed object are unique, so this fires for a name that came from another file.
        if (scene.templates.Has(name)) {
            throw SceneError(fmt::format("{}: template \"{}\" is defined twice", file, name));
        }
        // BuildObject appends one entry for each component it makes, so the entries from this
        // index on are exactly those of this template. They get their root afterwards, since the
        // root is not available until the call returns.
        size_t pendingBefore = pending.size();
        readingTemplates = true;
        std::unique_ptr<GameObject> root = BuildObject(file, data, "", 0, name, 0);
        readingTemplates = false;
        // Taken before the move below empties root; moving the unique_ptr does not change the
        // object's address.
        GameObject* rootObject = root.get();
        for (size_t i = pendingBefore; i < pending.size(); ++i) {
            pending[i].templateRoot = rootObject;
        }
        scene.templates.Add(name, std::move(root));
    }
}

std::unique_ptr<GameObject> SceneLoader::Builder::BuildObject(const std::string& file, const json& data,
                                                              const std::string& parentPath, size_t index,
                                                              std::string_view templateName, int depth) {
    // Until its name is read, an object is known by its place: "[2]", "Bridge/[0]"; a template
    // root is known by its template's name, "@Worker".
    const bool isTemplateRoot = !templateName.empty();
    const auto label = [&] {
        return isTemplateRoot       ? fmt::format("@{}", templateName)
               : parentPath.empty() ? fmt::format("[{}]", index)
                                    : fmt::format("{}/[{}]", parentPath, index);
    };
    // Tested before the data is looked at, so the recursion stops even if the rest of the object
    // is malformed.
    if (depth > kDeepestNesting) {
        throw SceneError::At(file, label(), "", "", fmt::format("objects nested deeper than {}", kDeepestNesting));
    }
    if (!data.is_object()) {
        throw SceneError::At(file, label(), "", "", fmt::format("expected an object, got {}", JsonPreview(data)));
    }

    // A template root may leave out "name" and is then called after its template; for other
    // objects the name is empty here and the key is required.
    std::string name(templateName);
    if (data.contains("name")) {
        const json& given = data["name"];
        // "/" separates the names in a path, so an object with one in its name could not be
        // reached by path.
        if (!given.is_string() || given.get_ref<const std::string&>().empty() ||
            given.get_ref<const std::string&>().find('/') != std::string::npos) {
            throw SceneError::At(file, label(), "", "name",
                                 fmt::format("expected a non-empty name without \"/\", got {}", JsonPreview(given)));
        }
        name = given.get<std::string>();
    } else if (name.empty()) {
        throw SceneError::At(file, label(), "", "name", "expected a name; every object has one");
    }
    // Used in messages and handed down to children and components. A template root stays "@Worker"
    // here even when "name" gives the object another name, so its child reads "@Worker/Arm", the
    // same form a reference uses.
    std::string path = isTemplateRoot ? label() : (parentPath.empty() ? name : parentPath + "/" + name);

    auto object = std::make_unique<GameObject>(name);
    JsonFieldReader reader(data, JsonFieldReader::Pass::Values);
    bool active = true;
    glm::vec3 position(0.0f);
    // glm takes w first, so this is the identity rotation.
    glm::quat rotation(1.0f, 0.0f, 0.0f, 0.0f);
    glm::vec3 scale(1.0f);
    try {
        reader.Field("active", active);
        reader.Field("position", position);
        reader.Field("rotation", rotation);
        reader.Field("scale", scale);
    } catch (const FieldError& error) {
        throw SceneError::At(file, path, "", error.field, error.what());
    }
    // These keys are read by hand below and not through the reader, which would otherwise report
    // them as unused. A new key handled that way must be added here.
    std::array<std::string_view, 5> structural{"name", "layer", "template", "components", "children"};
    // Done before components and children are built, so a misspelled key on this object is
    // reported ahead of errors further down the tree.
    std::vector<std::string> unknown = reader.UnusedKeys(structural);
    if (!unknown.empty()) {
        throw SceneError::At(file, path, "", unknown.front(),
                             fmt::format("unknown field (an object has {})", JoinNames(kObjectKeys)));
    }
    object->SetActive(active);
    object->SetLocalPosition(position);
    object->SetLocalRotation(rotation);
    object->SetLocalScale(scale);
    if (data.contains("layer")) {
        const json& given = data["layer"];
        // Stays empty both for a value that is not a string and for an unknown layer name, so one
        // message covers both.
        std::optional<int> layer;
        if (given.is_string()) layer = LayerFromName(given.get_ref<const std::string&>());
        if (!layer) {
            throw SceneError::At(file, path, "", "layer",
                                 fmt::format("expected a layer name ({}), got {}", LayerNames(), JsonPreview(given)));
        }
        object->layer = *layer;
    }

    if (data.contains("template")) {
        const json& given = data["template"];
        // Because templates cannot be built from templates, the order in which they are read does
        // not matter and one round of copying in ResolveReferences is enough.
        if (readingTemplates) {
            throw SceneError::At(file, path, "", "template", "only a scene object can be made from a template");
        }
        const GameObject* source = given.is_string() ? scene.templates.Find(given.get_ref<const std::string&>()) : nullptr;
        if (!source) {
            throw SceneError::At(file, path, "", "template",
                                 fmt::format("expected the name of a template of this scene ({}), got {}",
                                             JoinNames(scene.templates.Names()), JsonPreview(given)));
        }
        // With these two keys refused, the object is still empty when the template's contents are
        // copied into it, and it adds no entries of its own to pending.
        for (const char* own : {"components", "children"}) {
            if (data.contains(own)) {
                throw SceneError::At(file, path, "", own,
                                     "an object made from a template takes its components and children from it");
            }
        }
        // Only noted for now: copying at this point would copy components whose references are not
        // resolved yet.
        instances.push_back(Instance{object.get(), source});
    }
    if (data.contains("components")) {
        const json& components = data["components"];
        if (!components.is_array()) {
            throw SceneError::At(file, path, "", "components",
                                 fmt::format("expected an array of components, got {}", JsonPreview(components)));
        }
        for (size_t i = 0; i < components.size(); ++i) {
            BuildComponent(file, components[i], *object, path, i);
        }
    }
    if (data.contains("children")) {
        const json& children = data["children"];
        if (!children.is_array()) {
            throw SceneError::At(file, path, "", "children",
                                 fmt::format("expected an array of objects, got {}", JsonPreview(children)));
        }
        for (size_t i = 0; i < children.size(); ++i) {
            // Children get no template name, so each needs its own "name", also inside a template.
            // If one of them throws, the partly built tree is freed by the unique_ptrs on the way
            // out.
            object->AdoptChild(BuildObject(file, children[i], path, i, "", depth + 1));
        }
    }
    return object;
}

// Creates one component, attaches it and reads its plain values; its references are left to
// ResolveReferences through a Pending entry. Errors call the component "[0]", by its index, until
// its type is known, and by the type from then on.
void SceneLoader::Builder::BuildComponent(const std::string& file, const json& data, GameObject& object,
                                          const std::string& objectPath, size_t index) {
    std::string label = fmt::format("[{}]", index);
    if (!data.is_object()) {
        throw SceneError::At(file, objectPath, label, "", fmt::format("expected an object, got {}", JsonPreview(data)));
    }
    if (!data.contains("type") || !data["type"].is_string()) {
        throw SceneError::At(file, objectPath, label, "type",
                             fmt::format("expected a component type name, got {}",
                                         data.contains("type") ? JsonPreview(data["type"]) : std::string("nothing")));
    }
    std::string type = data["type"].get<std::string>();
    Component* component = ComponentRegistry::Create(type);
    if (!component) {
        throw SceneError::At(file, objectPath, type, "", "unknown component type (not in the component registry)");
    }
    // Comes before the fields are read, so SetEnabled and Reflect run on a component that already
    // has its object.
    object.Attach(component);

    JsonFieldReader reader(data, JsonFieldReader::Pass::Values);
    try {
        bool enabled = true;
        reader.Field("enabled", enabled);
        component->SetEnabled(enabled);
        component->Reflect(reader);
    } catch (const FieldError& error) {
        throw SceneError::At(file, objectPath, type, error.field, error.what());
    } catch (const std::exception& error) {
        throw SceneError::At(file, objectPath, type, "", error.what());
    }
    // Only possible after Reflect: the component's own field names are not listed anywhere else
    // and are known from what the reader was asked for.
    std::vector<std::string> unknown = reader.UnusedKeys(kComponentReserved);
    if (!unknown.empty()) {
        // Skips the first visited name, which is "enabled". This relies on "enabled" being read
        // through this reader before Reflect; a read placed ahead of it would show up wrongly in
        // the message, and without it begin() + 1 could pass the end.
        std::vector<std::string> known(reader.VisitedNames().begin() + 1, reader.VisitedNames().end());
        std::string fields = known.empty() ? "no fields" : "fields " + JoinNames(known);
        throw SceneError::At(file, objectPath, type, unknown.front(),
                             fmt::format("unknown field ({} has {})", type, fields));
    }
    pending.push_back(Pending{component, &data, file, objectPath, nullptr});
}

void SceneLoader::Builder::ResolveReferences() {
    // The templates' references first: the objects made from a template copy them, and the
    // scene's references may lead inside those objects.
    const auto resolve = [this](bool ofTemplates) {
        // Each component is reflected a second time over the same JSON, now in the References pass
        // with a resolver that knows where its relative paths start.
        for (const Pending& each : pending) {
            if ((each.templateRoot != nullptr) != ofTemplates) continue;
            PathResolver resolver(scene, each.templateRoot);
            JsonFieldReader reader(*each.fields, JsonFieldReader::Pass::References, &resolver);
            try {
                each.component->Reflect(reader);
            } catch (const FieldError& error) {
                throw SceneError::At(each.file, each.objectPath, each.component->TypeName(), error.field, error.what());
            } catch (const std::exception& error) {
                throw SceneError::At(each.file, each.objectPath, each.component->TypeName(), "", error.what());
            }
        }
    };
    resolve(true);
    // The copies have no Pending entries, so the references they get from CopyContents are final;
    // the second resolve call does not visit them.
    for (const Instance& instance : instances) {
        TemplateLibrary::CopyContents(*instance.source, *instance.object);
    }
    resolve(false);
}

namespace {

std::vector<SceneLoader::Validator>& Validators() {
    // A function-local static is created on first use, so AddValidator also works when called
    // while other files' static objects are being initialized.
    static std::vector<SceneLoader::Validator> validators;
    return validators;
}

}  // namespace

// Validators are kept for the whole process and run on every later load, in the order they were
// added.
void SceneLoader::AddValidator(Validator validator) { Validators().push_back(std::move(validator)); }

std::unique_ptr<Scene> SceneLoader::LoadFile(const std::string& file) {
    std::string text;
    if (!ReadWholeFile(file, text)) {
        throw SceneError(file + ": cannot open file");
    }
    return LoadText(text, file);
}

// The file name serves three ends here: the default scene name, the folder that includes are
// relative to, and the start of error messages. The file itself is not opened.
std::unique_ptr<Scene> SceneLoader::LoadText(std::string_view text, const std::string& file) {
    // "scenes/start.json" gives the name "start", which a "name" key in the document replaces.
    auto scene = std::make_unique<Scene>(std::filesystem::path(file).stem().string(), file);
    try {
        // The Builder and its parsed documents are gone at the end of this block, after the
        // references are resolved and before validators run.
        Builder builder(*scene);
        builder.ReadDocument(file, text, false);
        builder.ResolveReferences();
    } catch (const SceneError&) {
        // Already has its location in the text; the handler below would put the file name in front
        // a second time.
        throw;
    } catch (const std::exception& error) {
        throw SceneError(fmt::format("{}: {}", file, error.what()));
    }
    try {
        // A validator rejects the scene by throwing. The first one to do so ends the load, the
        // scene is freed, and the file name is added to its message here.
        for (const Validator& validator : Validators()) {
            validator(*scene);
        }
    } catch (const std::exception& error) {
        throw SceneError(fmt::format("{}: {}", file, error.what()));
    }
    return scene;
}

}  // namespace bw
