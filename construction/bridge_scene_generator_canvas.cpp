// BridgeSceneGenerator::ComposeCanvas: the screen's interface from its files in scenes/canvas/,
// the includes put in place and the pieces (templates with parameters) expanded, every label
// whose text the code sets given a LocalizationTextFontHelper, and the authoring words of the
// labels whose text comes from the table left out.

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "construction/bridge_scene_generator.h"

namespace bw {

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// The one file a canvas folder must have: the composer refuses a folder without it, and the walk
// through the objects starts from its "objects".
constexpr const char* kRootFile = "canvas.json";
// Pieces may use pieces; this deep, one uses itself.
constexpr int kDeepestUse = 32;

void FollowLanguageFonts(json& objects);

// "[2]": how a list element is known before its name is read, as the scene loader does.
std::string Index(size_t index) {
    std::string text = "[";
    text += std::to_string(index);
    text += "]";
    return text;
}

// Where a value is written, as the scene loader names it: the path of its object as the scene
// will have it, its component and its field.
struct Place {
    std::string objectPath;
    std::string component;
    std::string field;

    explicit Place(std::string objectPath = "", std::string component = "")
        : objectPath(std::move(objectPath)), component(std::move(component)) {}

    Place Field(const std::string& key) const {
        Place place = *this;
        // Nested fields are joined with dots, while Element adds its index without one:
        // Field("points"), Element(1), Field("x") gives "points[1].x". Both return a changed copy,
        // so a caller can reuse its own place for the next field.
        place.field = field.empty() ? key : field + "." + key;
        return place;
    }

    Place Element(size_t index) const {
        Place place = *this;
        place.field += Index(index);
        return place;
    }
};

struct Piece {
    std::string name;
    // Goes into the context of each use, so an error inside the piece's object names the file that
    // defines the piece, not the one that uses it.
    std::string file;
    std::vector<std::string> parameters;  // every use sets these
    json defaults = json::object();       // a use may set these
    // Kept as written, with its "${x}" and nested uses still in it; each use expands it anew with
    // that use's values.
    json object;

    bool Has(const std::string& parameter) const {
        return defaults.contains(parameter) ||
               std::find(parameters.begin(), parameters.end(), parameter) != parameters.end();
    }
};

// What a value is read in: its file and, inside a piece's object, the piece and its
// parameters' values.
struct Context {
    std::string file;
    // Null outside a piece, which is how Substitute knows to refuse "${" and Include knows it may
    // run. It points into pieces_, a map that does not change after the constructor, so the
    // pointer holds through the whole expansion.
    const Piece* piece = nullptr;
    // Starts as a copy of the piece's defaults and is then overwritten by the use's "with". What a
    // use passes has already been expanded, so Substitute can put it in without reading it again.
    json values = json::object();
    // How many uses enclose this place, not how many have been expanded: two pieces side by side
    // have the same depth.
    int depth = 0;
};

// Returns the error instead of throwing it, so that the "throw" is visible where the check is
// made. The empty parts of the place are left out, giving for example: top_bar.json: object
// "Canvas/[2]" field "include": expected a file name, got 5.
std::runtime_error ErrorAt(const Context& context, const Place& place, const std::string& message) {
    std::string where;
    if (!place.objectPath.empty()) where += " object \"" + place.objectPath + "\"";
    if (!place.component.empty()) where += " component \"" + place.component + "\"";
    if (!place.field.empty()) where += " field \"" + place.field + "\"";
    if (where.empty()) return std::runtime_error(context.file + ": " + message);
    return std::runtime_error(context.file + ":" + where + ": " + message);
}

// The key alone decides, whatever else the object holds. An object read as a value therefore
// cannot have a field of its own called "use" or "include"; stray fields beside them are refused
// by Use and Include.
bool IsNode(const json& data, const char* key) {
    return data.is_object() && data.contains(key);
}

// Parameters stand in values only.
void CheckKey(const std::string& key, const Place& place, const Context& context) {
    // Keys are copied to the scene as they are, so a parameter in one would end up there as
    // literal text.
    if (key.find("${") != std::string::npos) {
        throw ErrorAt(context, place.Field(key), "a parameter stands in a value, never in a field's name");
    }
}

// Works in two stages. The constructor reads every file and collects the pieces, then Compose
// walks from canvas.json and expands what it meets. The pieces must all be known first, because a
// use may name a piece from any file. The walk marks files as included and never clears the marks,
// so a composer is meant for a single Compose.
class CanvasComposer {
public:
    explicit CanvasComposer(const fs::path& canvasDir);

    json Compose();

private:
    struct File {
        std::string label;  // the path errors name
        json document;
        // Set when the walk reaches the file. Include refuses a file already marked, and Compose
        // refuses one with objects that is still unmarked at the end; together they keep the rule
        // of exactly one include.
        bool included = false;
    };
    // Expands a piece's object for a use, in the use's context with the piece's values.
    using Body = std::function<json(const json& object, const Context& inner)>;

    void ReadPieces(const File& file);
    void ExpandObjects(const json& list, const std::string& parentPath, const Context& context, json& out);
    void Include(const json& node, const Place& place, const std::string& parentPath, const Context& context,
                 json& out);
    std::optional<json> ExpandObject(const json& data, const std::string& parentPath, const std::string& label,
                                     const Context& context);
    json ExpandComponents(const json& list, const std::string& objectPath, const Context& context);
    std::optional<json> ExpandComponent(const json& data, const Place& place, const Context& context);
    std::optional<json> ExpandValue(const json& data, const Place& place, const Context& context);
    json Use(const json& node, const Place& place, const Context& context, const Body& body);
    std::optional<json> Substitute(const std::string& text, const Place& place, const Context& context) const;
    // The result refers into the context's values, so it must not outlive that context.
    const json& Parameter(const std::string& name, const Place& place, const Context& context) const;

    fs::path dir_;
    std::map<std::string, File> files_;  // by file name
    std::map<std::string, Piece> pieces_;
};

CanvasComposer::CanvasComposer(const fs::path& canvasDir) : dir_(canvasDir) {
    if (!fs::is_regular_file(canvasDir / kRootFile)) {
        throw std::runtime_error((canvasDir / kRootFile).string() + ": cannot be read");
    }
    for (const auto& entry : fs::directory_iterator(canvasDir)) {
        if (entry.path().extension() != ".json") continue;
        const std::string name = entry.path().filename().string();
        File file{entry.path().string(), BridgeSceneGenerator::ReadJsonFile(entry.path())};
        const Context context{file.label};
        // Checked before the fields are walked, because items() also accepts an array and would
        // hand out its indices as keys.
        if (!file.document.is_object()) throw ErrorAt(context, Place(), "expected a JSON object at the top level");
        const bool root = name == kRootFile;
        for (const auto& [key, value] : file.document.items()) {
            const bool rootOnly = key == "include_templates" || key == "templates";
            const bool known = key == "pieces" || key == "objects" || (root && rootOnly);
            // A misspelled field such as "object" would otherwise be skipped silently and its
            // content would be lacking from the scene.
            if (!known) {
                throw ErrorAt(context, Place().Field(key),
                              root ? "unknown field (canvas.json has \"include_templates\", \"templates\", \"pieces\" and "
                                     "\"objects\")"
                                   : "unknown field (a canvas file has \"pieces\" and \"objects\")");
            }
        }
        // Checked for every file here, so ExpandObjects can take the list as an array without
        // looking again.
        if (file.document.contains("objects") && !file.document["objects"].is_array()) {
            throw ErrorAt(context, Place().Field("objects"), "expected an array of objects");
        }
        files_.emplace(name, std::move(file));
    }
    // A second pass, over the map and not the directory: the map is sorted by file name, so of two
    // files defining the same piece the later name is the one reported, whatever order the file
    // system lists them in.
    for (const auto& [name, file] : files_) ReadPieces(file);
}

void CanvasComposer::ReadPieces(const File& file) {
    if (!file.document.contains("pieces")) return;
    const Context context{file.label};
    const json& pieces = file.document["pieces"];
    if (!pieces.is_object()) throw ErrorAt(context, Place().Field("pieces"), "expected an object of named pieces");
    for (const auto& [name, data] : pieces.items()) {
        const Place place = Place().Field("pieces").Field(name);
        if (!data.is_object()) throw ErrorAt(context, place, "expected a piece: {\"parameters\", \"defaults\", \"object\"}");
        // Only the outline of a piece is checked here. Its object is stored unread, so a wrong
        // parameter or an unknown piece inside it is reported when a use expands it.
        for (const auto& [key, value] : data.items()) {
            if (key != "parameters" && key != "defaults" && key != "object") {
                throw ErrorAt(context, place.Field(key),
                              "unknown field (a piece has \"parameters\", \"defaults\" and \"object\")");
            }
        }
        Piece piece;
        piece.name = name;
        piece.file = file.label;
        if (data.contains("parameters")) {
            const json& parameters = data["parameters"];
            if (!parameters.is_array()) throw ErrorAt(context, place.Field("parameters"), "expected an array of names");
            for (const json& parameter : parameters) {
                if (!parameter.is_string() || parameter.get_ref<const std::string&>().empty()) {
                    throw ErrorAt(context, place.Field("parameters"), "expected an array of names, got " + parameter.dump());
                }
                piece.parameters.push_back(parameter.get<std::string>());
            }
        }
        if (data.contains("defaults")) {
            if (!data["defaults"].is_object()) throw ErrorAt(context, place.Field("defaults"), "expected an object of values");
            piece.defaults = data["defaults"];
            // A name in both groups would count as set through its default, and Use could no
            // longer tell that a use had forgotten it.
            for (const std::string& parameter : piece.parameters) {
                if (piece.defaults.contains(parameter)) {
                    throw ErrorAt(context, place.Field("defaults").Field(parameter),
                                  "\"" + parameter +
                                      "\" is in \"parameters\" too: a parameter is either set by every use or has a default");
                }
            }
        }
        if (!data.contains("object") || !data["object"].is_object()) {
            throw ErrorAt(context, place.Field("object"), "expected the piece's object");
        }
        piece.object = data["object"];
        // The name must be unique over the whole folder, since a use gives no file. emplace keeps
        // the first definition, and the error names the file that holds it.
        const auto [existing, added] = pieces_.emplace(name, std::move(piece));
        if (!added) throw ErrorAt(context, place, "piece \"" + name + "\" is defined in " + existing->second.file + " too");
    }
}

json CanvasComposer::Compose() {
    File& root = files_.at(kRootFile);
    // Marked before the walk, so an include of canvas.json itself is refused like any second
    // include.
    root.included = true;
    const Context context{root.label};
    // All three fields are present in the result even if canvas.json leaves some out. The two
    // template fields are copied as written: includes, uses and parameters are expanded in
    // "objects" alone.
    json canvas = {{"include_templates", root.document.value("include_templates", json::array())},
                   {"templates", root.document.value("templates", json::object())},
                   {"objects", json::array()}};
    ExpandObjects(root.document.value("objects", json::array()), "", context, canvas["objects"]);
    // Comes after the expansion, because a label and its localization component may come from
    // different pieces and are side by side only now.
    FollowLanguageFonts(canvas["objects"]);
    for (auto& [name, object] : canvas["templates"].items()) {
        // FollowLanguageFonts works on a list, so each template is wrapped in a list of one and
        // the changed copy is put back.
        json one = json::array({object});
        FollowLanguageFonts(one);
        object = one[0];
    }
    for (const auto& [name, file] : files_) {
        // A file with only "pieces" needs no include, since its pieces are found by name. One
        // whose objects were never reached would be missing from the screen without a word, so it
        // is an error.
        if (!file.included && file.document.contains("objects")) {
            throw ErrorAt(Context{file.label}, Place().Field("objects"),
                          "included nowhere: put {\"include\": \"" + name + "\"} where its objects belong");
        }
    }
    return canvas;
}

// A list of objects ("objects", "children"): includes are replaced by their file's objects.
void CanvasComposer::ExpandObjects(const json& list, const std::string& parentPath, const Context& context, json& out) {
    for (size_t i = 0; i < list.size(); ++i) {
        // The index counts the entries as written in the file, includes and left-out elements too,
        // so that an error points at the right entry even where the expanded list is shorter or
        // longer.
        const std::string label = parentPath.empty() ? Index(i) : parentPath + "/" + Index(i);
        if (IsNode(list[i], "include")) {
            Include(list[i], Place(label), parentPath, context, out);
            continue;
        }
        std::optional<json> object = ExpandObject(list[i], parentPath, label, context);
        if (object) out.push_back(std::move(*object));
    }
}

void CanvasComposer::Include(const json& node, const Place& place, const std::string& parentPath,
                             const Context& context, json& out) {
    // Requires the include to stand alone, so fields written beside it, meant perhaps to change
    // the included objects, are not dropped unnoticed.
    if (node.size() != 1) throw ErrorAt(context, place, "an include has only the field \"include\"");
    if (context.piece) throw ErrorAt(context, place.Field("include"), "a piece cannot include a file");
    const json& name = node["include"];
    if (!name.is_string()) throw ErrorAt(context, place.Field("include"), "expected a file name, got " + name.dump());
    const auto found = files_.find(name.get<std::string>());
    if (found == files_.end()) {
        throw ErrorAt(context, place.Field("include"), "no file " + name.dump() + " in " + dir_.string());
    }
    File& file = found->second;
    if (file.included) throw ErrorAt(context, place.Field("include"), name.dump() + " is included twice");
    if (!file.document.contains("objects")) {
        throw ErrorAt(Context{file.label}, Place().Field("objects"), "expected the objects to include");
    }
    // Must be set before the file's objects are expanded: a file that includes itself, directly or
    // through another, then meets its own mark and fails instead of recursing without end.
    file.included = true;
    // The parent's path is passed on unchanged, since the included objects become siblings of
    // those around the include. The new context makes errors name the included file, and it may
    // start at depth 0 because no include is allowed inside a piece.
    ExpandObjects(file.document["objects"], parentPath, Context{file.label}, out);
}

std::optional<json> CanvasComposer::ExpandObject(const json& data, const std::string& parentPath,
                                                 const std::string& label, const Context& context) {
    const Place place{label};
    // A whole object can be passed as a parameter. The result is empty only when that parameter is
    // null, and ExpandObjects then leaves the object out.
    if (data.is_string()) return Substitute(data, place, context);
    if (IsNode(data, "use")) {
        // The piece's object takes the place of the use, so it is expanded with the same parent
        // and label. The dereference holds because ReadPieces accepts only JSON objects as bodies,
        // and an object gives a result or throws; only a string can give nothing.
        return Use(data, place, context, [&](const json& object, const Context& inner) {
            return *ExpandObject(object, parentPath, label, inner);
        });
    }
    if (IsNode(data, "include")) throw ErrorAt(context, place, "an include belongs in a list of objects");
    if (!data.is_object()) return data;  // the scene loader says what it expected

    std::optional<json> name;
    std::string path = label;
    if (data.contains("name")) {
        // Read ahead of the other fields, wherever it stands in the object, so that their errors
        // can give the real path. Until then, and if there is no usable name, the object goes by
        // its index: "Canvas/[2]" becomes "Canvas/TopBar".
        name = ExpandValue(data["name"], place.Field("name"), context);
        if (name && name->is_string()) {
            const std::string& given = name->get_ref<const std::string&>();
            path = parentPath.empty() ? given : parentPath + "/" + given;
        }
    }
    json object = json::object();
    for (const auto& [key, value] : data.items()) {
        CheckKey(key, Place(path), context);
        if (key == "name") {
            if (name) object[key] = *name;
        } else if (key == "children" && value.is_array()) {
            // The children go straight into the new object. The reference stays good because no
            // other field is added to this object until the call returns; in an ordered_json,
            // adding one may move the others. A "children" that is not a list, such as "${items}",
            // takes the ordinary path through ExpandValue.
            object[key] = json::array();
            ExpandObjects(value, path, context, object[key]);
        } else if (key == "components" && value.is_array()) {
            object[key] = ExpandComponents(value, path, context);
        } else if (std::optional<json> expanded = ExpandValue(value, Place(path).Field(key), context)) {
            object[key] = std::move(*expanded);
        }
    }
    return object;
}

json CanvasComposer::ExpandComponents(const json& list, const std::string& objectPath, const Context& context) {
    json components = json::array();
    for (size_t i = 0; i < list.size(); ++i) {
        // Until its type is known, a component is named by its position, as in "components[0]".
        const Place place(objectPath, "components" + Index(i));
        if (std::optional<json> component = ExpandComponent(list[i], place, context)) {
            components.push_back(std::move(*component));
        }
    }
    return components;
}

std::optional<json> CanvasComposer::ExpandComponent(const json& data, const Place& place, const Context& context) {
    if (data.is_string()) return Substitute(data, place, context);
    if (IsNode(data, "use")) {
        return Use(data, place, context, [&](const json& object, const Context& inner) {
            return *ExpandComponent(object, place, inner);
        });
    }
    if (!data.is_object()) return ExpandValue(data, place, context);

    Place at = place;
    std::optional<json> type;
    if (data.contains("type")) {
        // The type is read first for the same reason as an object's name: errors in the remaining
        // fields can then say "UiText" instead of the index.
        type = ExpandValue(data["type"], place.Field("type"), context);
        if (type && type->is_string()) at.component = type->get<std::string>();
    }
    json component = json::object();
    for (const auto& [key, value] : data.items()) {
        CheckKey(key, at, context);
        if (key == "type") {
            if (type) component[key] = *type;
        } else if (std::optional<json> expanded = ExpandValue(value, at.Field(key), context)) {
            component[key] = std::move(*expanded);
        }
    }
    return component;
}

// Gives nothing only for a string that is exactly one null parameter; the caller then drops the
// field or element. A null written literally in the file is a value and is kept.
std::optional<json> CanvasComposer::ExpandValue(const json& data, const Place& place, const Context& context) {
    if (data.is_string()) return Substitute(data, place, context);
    if (IsNode(data, "use")) {
        return Use(data, place, context, [&](const json& object, const Context& inner) {
            return *ExpandValue(object, place, inner);
        });
    }
    if (IsNode(data, "include")) {
        throw ErrorAt(context, place, "an include belongs in a list of objects (\"objects\" or \"children\")");
    }
    if (data.is_object()) {
        json object = json::object();
        for (const auto& [key, value] : data.items()) {
            CheckKey(key, place, context);
            if (std::optional<json> expanded = ExpandValue(value, place.Field(key), context)) {
                object[key] = std::move(*expanded);
            }
        }
        return object;
    }
    if (data.is_array()) {
        json array = json::array();
        for (size_t i = 0; i < data.size(); ++i) {
            // Elements after a dropped one move up: ["a", "${x}", "b"] with x null becomes ["a",
            // "b"].
            if (std::optional<json> expanded = ExpandValue(data[i], place.Element(i), context)) {
                array.push_back(std::move(*expanded));
            }
        }
        return array;
    }
    return data;
}

// Does what the three kinds of use have in common: finding the piece and collecting its values.
// The body says whether the piece's object is then read as a scene object, a component or a plain
// value. It runs before Use returns, so the callers' lambdas can capture by reference.
json CanvasComposer::Use(const json& node, const Place& place, const Context& context, const Body& body) {
    for (const auto& [key, value] : node.items()) {
        if (key != "use" && key != "with") {
            throw ErrorAt(context, place.Field(key), "unknown field (a use has \"use\" and \"with\")");
        }
    }
    const json& name = node["use"];
    if (!name.is_string()) throw ErrorAt(context, place.Field("use"), "expected the name of a piece, got " + name.dump());
    const auto found = pieces_.find(name.get<std::string>());
    if (found == pieces_.end()) throw ErrorAt(context, place.Field("use"), "unknown piece " + name.dump());
    const Piece& piece = found->second;
    // Stops a piece that uses itself, directly or in a circle, before the recursion exhausts the
    // stack. A use outside any piece has depth 0, so 32 nested uses pass and the next one is
    // refused.
    if (context.depth >= kDeepestUse) {
        throw ErrorAt(context, place.Field("use"),
                      "pieces used " + std::to_string(kDeepestUse) + " deep: does " + name.dump() + " use itself?");
    }
    const json with = node.contains("with") ? node["with"] : json::object();
    if (!with.is_object()) throw ErrorAt(context, place.Field("with"), "expected an object of parameter values");

    // The values are read here, where the use is written: a piece passes on its own parameters.
    Context inner{piece.file, &piece, piece.defaults, context.depth + 1};
    for (const auto& [parameter, value] : with.items()) {
        const Place at = place.Field("with").Field(parameter);
        if (!piece.Has(parameter)) throw ErrorAt(context, at, "piece " + name.dump() + " has no parameter \"" + parameter + "\"");
        // A literal null replaces the default. A "${y}" whose y is null expands to nothing, as if
        // the use had not set the parameter: a default stays in force, and a parameter without one
        // is reported as missing below.
        if (std::optional<json> given = ExpandValue(value, at, context)) inner.values[parameter] = std::move(*given);
    }
    // These names have no defaults, so finding one in the values means that the use has set it.
    for (const std::string& parameter : piece.parameters) {
        if (!inner.values.contains(parameter)) {
            throw ErrorAt(context, place.Field("with"), "missing parameter \"" + parameter + "\" of piece " + name.dump());
        }
    }
    return body(piece.object, inner);
}

// A string with its parameters put in; nothing for a whole-value parameter that is null.
std::optional<json> CanvasComposer::Substitute(const std::string& text, const Place& place, const Context& context) const {
    size_t open = text.find("${");
    if (open == std::string::npos) return json(text);
    if (!context.piece) throw ErrorAt(context, place, "\"${\" outside a piece: only a piece's object has parameters");

    size_t close = text.find('}', open);
    // The whole string is one parameter, so its value is returned with its type: for "${size}"
    // close is 6, the length 7, and the name the 4 characters from position 2. "${a}${b}" fails
    // the test, as its first "}" is not the last character. Without any "}", close + 1 wraps to 0,
    // which matches no length here, and the loop below reports the error.
    if (open == 0 && close + 1 == text.size()) {
        const json& value = Parameter(text.substr(2, close - 2), place, context);
        if (value.is_null()) return std::nullopt;
        return value;
    }
    std::string result = text.substr(0, open);
    // Each round adds one value and the plain text up to the next "${". With n = 3, "Slot${n}x"
    // has open 4 and close 7: the result goes from "Slot" to "Slot3" to "Slot3x". Added values are
    // not searched again, so a "${" inside one stays as it is.
    while (open != std::string::npos) {
        close = text.find('}', open);
        if (close == std::string::npos) throw ErrorAt(context, place, "\"${\" without its \"}\" in \"" + text + "\"");
        const std::string name = text.substr(open + 2, close - open - 2);
        const json& value = Parameter(name, place, context);
        // Strings are added directly because dump() would put quotes around them. Null, lists and
        // objects have no text to add and are refused, although each can stand as a whole value.
        if (value.is_string()) {
            result += value.get_ref<const std::string&>();
        } else if (value.is_number() || value.is_boolean()) {
            result += value.dump();
        } else {
            throw ErrorAt(context, place,
                          "parameter \"" + name + "\" is " + std::string(value.type_name()) +
                              ", which cannot stand inside a string");
        }
        open = text.find("${", close + 1);
        result += text.substr(close + 1, open == std::string::npos ? std::string::npos : open - close - 1);
    }
    return json(result);
}

const json& CanvasComposer::Parameter(const std::string& name, const Place& place, const Context& context) const {
    // Needs a context with a piece, which Substitute checks first. A name that passes is surely
    // among the values: it came either with the copied defaults or as a parameter that Use found
    // set.
    if (!context.piece->Has(name)) {
        throw ErrorAt(context, place, "piece \"" + context.piece->name + "\" has no parameter \"" + name + "\"");
    }
    return context.values.at(name);
}

// Every label follows the language's font: one whose text comes from the table does so through
// its LocalizationTextObject, and one whose text the code sets gets a LocalizationTextFontHelper.
// A label whose text comes from the table carries no text of its own in the scene: the words
// written beside its number in a screen's file are for whoever edits the file.
void FollowLanguageFonts(json& objects) {
    for (json& object : objects) {
        if (!object.is_object()) continue;
        if (object.contains("components") && object["components"].is_array()) {
            json& components = object["components"];
            const auto find = [&components](const char* type) {
                return std::find_if(components.begin(), components.end(), [type](const json& component) {
                    return component.is_object() && component.value("type", "") == type;
                });
            };
            // Only the first component of each type is looked at. A table label's text is emptied
            // just when its "textID" is an integer and it has a "text" field; otherwise the text
            // stays as written.
            const auto label = find("UiText");
            const auto localized = find("LocalizationTextObject");
            if (label != components.end() && localized == components.end() &&
                find("LocalizationTextFontHelper") == components.end()) {
                // Added only where the screen's file has not already put one. Growing the list may
                // move its elements, so the iterators found above must not be used after this.
                components.push_back({{"type", "LocalizationTextFontHelper"}});
            } else if (label != components.end() && localized != components.end() && localized->contains("textID") &&
                       (*localized)["textID"].is_number_integer() && label->contains("text")) {
                (*label)["text"] = "";
            }
        }
        // Goes down to children whether or not the object has components, since a bare container
        // can hold labels.
        if (object.contains("children") && object["children"].is_array()) FollowLanguageFonts(object["children"]);
    }
}

}  // namespace

json BridgeSceneGenerator::ComposeCanvas(const fs::path& canvasDir) {
    // A fresh composer for each call, so the files are read again and no include marks are left
    // from an earlier one.
    return CanvasComposer(canvasDir).Compose();
}

}  // namespace bw
