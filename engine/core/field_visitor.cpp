/*
 * Converts reflected fields to and from JSON, and lists them with their kind and current value.
 * The overloaded Read and Write functions each handle one value type: JsonFieldReader looks up a
 * field's key and calls Read, JsonFieldWriter fills the field's slot through Write, and
 * FieldDescriber runs a writer and keeps the text of each slot. Read functions throw errors that
 * lack the field's name, which the visitor adds on the way out. References are left to a resolver
 * when reading and an encoder when writing; the path form used here names an object, and a
 * component is found again on it by type.
 */
#include "engine/core/field_visitor.h"

#include <cxxabi.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"

namespace bw {

using nlohmann::json;

namespace {

// The double nearest to the shortest decimal that reads back as this float: 0.1f is written
// as 0.1, not 0.10000000149011612, and still reads back exactly.
double ShortestDouble(float value) {
    // One byte is held back for the terminator, which to_chars does not write and strtod needs.
    char text[32];
    auto result = std::to_chars(text, text + sizeof(text) - 1, value);
    *result.ptr = '\0';
    return std::strtod(text, nullptr);
}

float ReadFloat(const json& value, std::string_view expectation) {
    if (!value.is_number()) {
        throw FieldError::Expected(expectation, value);
    }
    double number = value.get<double>();
    // Tested before the cast, because converting a double beyond the float range is undefined:
    // 1e39 is refused here. A number within the range is rounded to the nearest float, so 16777217
    // becomes 16777216. NaN compares false and passes.
    if (std::fabs(number) > std::numeric_limits<float>::max()) {
        throw FieldError::Expected(expectation, value);
    }
    return static_cast<float>(number);
}

void ReadFloats(const json& value, float* out, size_t count, std::string_view expectation) {
    if (!value.is_array() || value.size() != count) {
        throw FieldError::Expected(expectation, value);
    }
    for (size_t i = 0; i < count; ++i) {
        // ReadFloat would refuse this element as well, but its message would quote the element
        // alone. Testing here quotes the whole array.
        if (!value[i].is_number()) {
            throw FieldError::Expected(expectation, value);
        }
        out[i] = ReadFloat(value[i], expectation);
    }
}

bool ReadInt(const json& value, int& out) {
    // The unsigned case has to come first, because is_number_integer is true for unsigned numbers
    // too. Fetched as int64_t, a number above that type's range would wrap to a negative one and
    // could pass the range test below.
    if (value.is_number_unsigned()) {
        uint64_t number = value.get<uint64_t>();
        if (number > static_cast<uint64_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    if (value.is_number_integer()) {
        int64_t number = value.get<int64_t>();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    if (value.is_number_float()) {
        double number = value.get<double>();
        // Whole numbers written as floats are accepted: 3.0 reads as 3, while 3.5 is refused. NaN
        // differs from its own floor and infinity fails the range test, so neither reaches the
        // cast, which would be undefined for them.
        if (number != std::floor(number) || number < std::numeric_limits<int>::min() ||
            number > std::numeric_limits<int>::max()) {
            return false;
        }
        out = static_cast<int>(number);
        return true;
    }
    return false;
}

// Takes JSON booleans only; 0 and 1 are refused.
void Read(const json& value, bool& out) {
    if (!value.is_boolean()) {
        throw FieldError::Expected("true or false", value);
    }
    out = value.get<bool>();
}

void Read(const json& value, int& out) {
    if (!ReadInt(value, out)) {
        throw FieldError::Expected("an integer", value);
    }
}

void Read(const json& value, float& out) { out = ReadFloat(value, "a number"); }

// Integers are accepted as well. Unlike ReadFloat there is no range test, since the number is
// already held as a double or converts to one.
void Read(const json& value, double& out) {
    if (!value.is_number()) {
        throw FieldError::Expected("a number", value);
    }
    out = value.get<double>();
}

void Read(const json& value, std::string& out) {
    if (!value.is_string()) {
        throw FieldError::Expected("a string", value);
    }
    out = value.get<std::string>();
}

void Read(const json& value, glm::vec2& out) { ReadFloats(value, &out.x, 2, "an array of 2 numbers"); }
void Read(const json& value, glm::vec3& out) { ReadFloats(value, &out.x, 3, "an array of 3 numbers"); }
void Read(const json& value, glm::vec4& out) { ReadFloats(value, &out.x, 4, "an array of 4 numbers"); }

void Read(const json& value, glm::quat& out) {
    constexpr std::string_view expectation =
        "an array of 3 numbers (Euler degrees) or 4 numbers (quaternion x, y, z, w)";
    // The array's length chooses the form: three numbers are Euler degrees, four are a quaternion.
    // Anything else falls through to the four-number read below, whose error names both forms.
    if (value.is_array() && value.size() == 3) {
        glm::vec3 degrees;
        ReadFloats(value, &degrees.x, 3, expectation);
        out = QuaternionFromEuler(degrees);
        return;
    }
    float xyzw[4];
    ReadFloats(value, xyzw, 4, expectation);
    // The constructor takes w first, while the JSON array has it last.
    glm::quat rotation(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
    float length = glm::length(rotation);
    // The negated comparison catches a NaN length along with zero. Without the test the division
    // below would give a rotation of NaNs. The array [0, 0, 0, 2] has length 2 and is stored with
    // w = 1.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        throw FieldError::Expected(expectation, value);
    }
    out = rotation / length;
}

void Read(const json& value, std::vector<int>& out) {
    if (!value.is_array()) {
        throw FieldError::Expected("an array of integers", value);
    }
    // Read into a list of its own, so out keeps its old contents when a later element turns out to
    // be wrong. The other list overloads do the same.
    std::vector<int> read(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (!ReadInt(value[i], read[i])) {
            throw FieldError::Expected("an array of integers", value);
        }
    }
    out = std::move(read);
}

void Read(const json& value, std::vector<float>& out) {
    if (!value.is_array()) {
        throw FieldError::Expected("an array of numbers", value);
    }
    std::vector<float> read(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        read[i] = ReadFloat(value[i], "an array of numbers");
    }
    out = std::move(read);
}

void Read(const json& value, std::vector<std::string>& out) {
    if (!value.is_array()) {
        throw FieldError::Expected("an array of strings", value);
    }
    std::vector<std::string> read;
    for (const json& each : value) {
        if (!each.is_string()) {
            throw FieldError::Expected("an array of strings", value);
        }
        read.push_back(each.get<std::string>());
    }
    out = std::move(read);
}

void Read(const json& value, std::vector<glm::vec3>& out) {
    constexpr std::string_view expectation = "an array of [x, y, z] arrays";
    if (!value.is_array()) {
        throw FieldError::Expected(expectation, value);
    }
    std::vector<glm::vec3> read(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        ReadFloats(value[i], &read[i].x, 3, expectation);
    }
    out = std::move(read);
}

void Write(json& out, bool value) { out = value; }
void Write(json& out, int value) { out = value; }
// Plain assignment would widen the float and show its binary error in the written text.
void Write(json& out, float value) { out = ShortestDouble(value); }
void Write(json& out, double value) { out = value; }
void Write(json& out, const std::string& value) { out = value; }

void WriteFloats(json& out, const float* values, size_t count) {
    // Starting from an empty array drops what the slot held before. Without this, a field listed
    // twice would have its second set of numbers appended to the first.
    out = json::array();
    for (size_t i = 0; i < count; ++i) {
        out.push_back(ShortestDouble(values[i]));
    }
}

void Write(json& out, const glm::vec2& value) { WriteFloats(out, &value.x, 2); }
void Write(json& out, const glm::vec3& value) { WriteFloats(out, &value.x, 3); }
void Write(json& out, const glm::vec4& value) { WriteFloats(out, &value.x, 4); }

void Write(json& out, const std::vector<int>& value) { out = value; }

void Write(json& out, const std::vector<float>& value) {
    // Makes an empty list come out as [] and not null, which the matching Read would refuse.
    out = json::array();
    for (float each : value) {
        out.push_back(ShortestDouble(each));
    }
}

void Write(json& out, const std::vector<std::string>& value) { out = value; }

void Write(json& out, const std::vector<glm::vec3>& value) {
    out = json::array();
    for (const glm::vec3& each : value) {
        json point;
        Write(point, each);
        out.push_back(std::move(point));
    }
}

// "[json.exception.type_error.302] type must be string" -> "type must be string".
std::string WithoutJsonPrefix(const char* what) {
    // Text that does not open with a bracket, or has no "] " after it, is returned whole.
    std::string text = what;
    if (!text.empty() && text[0] == '[') {
        size_t end = text.find("] ");
        if (end != std::string::npos) {
            text.erase(0, end + 2);
        }
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

Component* FirstComponentOfType(const GameObject& object, const ComponentType& type) {
    // The lowest index wins when several components match. References depend on this: a path names
    // an object, and the component is whichever match comes first on it.
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        Component* component = object.ComponentAt(i);
        if (type.matches(component)) {
            return component;
        }
    }
    return nullptr;
}

std::string ReadableTypeName(const char* mangledName) {
    int status = 0;
    // The demangled text is allocated with malloc and belongs to the caller, so it is copied into
    // a string and then freed. On failure the pointer is null, which free accepts, and the mangled
    // name is used in its place.
    char* demangled = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangledName;
    std::free(demangled);
    size_t lastColon = name.rfind("::");
    // Drops the namespaces, so "bw::Door" becomes "Door". Template names are kept whole, because
    // their last "::" may lie inside the arguments: cutting "a::List<b::Item>" there would leave
    // "Item>".
    if (lastColon != std::string::npos && name.find('<') == std::string::npos) {
        name.erase(0, lastColon + 2);
    }
    return name;
}

// Leaves the field's name unset, since the value readers do not know it. Whoever does know it
// catches the error, fills in the field and throws it on.
FieldError FieldError::Expected(std::string_view expectation, const json& got) {
    return FieldError(fmt::format("expected {}, got {}", expectation, JsonPreview(got)));
}

std::string JsonPreview(const json& value) {
    constexpr size_t kLongest = 60;
    // Invalid UTF-8 is replaced in the output. By default dump throws on it, and that exception
    // would take the place of the error this text is meant for.
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    // Text of up to 60 bytes stays whole; a longer one is cut to 57 and three dots bring it to 60
    // again.
    if (text.size() > kLongest) {
        text.resize(kLongest - 3);
        text += "...";
    }
    return text;
}

void ReadCustomField(const char* name, const FieldVisitor::CustomRead& read, const json& value) {
    try {
        read(value);
    } catch (FieldError& error) {
        error.field = name;
        throw;
    } catch (const json::exception& error) {
        throw FieldError(fmt::format("cannot read {}: {}", JsonPreview(value), WithoutJsonPrefix(error.what())), name);
    } catch (const std::exception& error) {
        throw FieldError(fmt::format("cannot read {}: {}", JsonPreview(value), error.what()), name);
    }
}

Component* ReferenceResolver::ResolveComponent(const json& value, const ComponentType& type) {
    // An object that resolves to null gives a null component without an error. An object that
    // exists but lacks the component is an error, so a wrong target is told apart from an empty
    // one.
    GameObject* object = ResolveObject(value);
    if (!object) {
        return nullptr;
    }
    Component* component = FirstComponentOfType(*object, type);
    if (!component) {
        throw FieldError(fmt::format("object \"{}\" has no {} component", ReferencePath(*object), type.name));
    }
    return component;
}

std::string ReferencePath(const GameObject& object) {
    if (!object.IsTemplate()) {
        return object.Path();
    }
    // A template's path gets "@" and the template's name in place of its first part. If the scene
    // lists the root as "Door" and the path is "door1/Handle", the result is "@Door/Handle"; the
    // root itself, with no slash in its path, gives "@Door".
    std::string path = object.Path();
    const GameObject* root = &object;
    while (root->Parent()) {
        root = root->Parent();
    }
    // The root's own name stands in when it has no scene or the scene lists no template at this
    // address. The search compares addresses, so a root whose name differs from its listed name is
    // still found.
    std::string templateName = root->name;
    if (Scene* scene = root->scene()) {
        for (const std::string& name : scene->Templates().Names()) {
            if (scene->Templates().Find(name) == root) {
                templateName = name;
                break;
            }
        }
    }
    size_t slash = path.find('/');
    return "@" + templateName + (slash == std::string::npos ? "" : path.substr(slash));
}

void PathReferenceEncoder::EncodeObject(const GameObject& object, json& out) { out = ReferencePath(object); }

void PathReferenceEncoder::EncodeComponent(const Component& component, json& out) {
    // A component without an object has no path to write, so it is encoded as null.
    out = component.gameObject() ? json(ReferencePath(*component.gameObject())) : json(nullptr);
}

// ---------------------------------------------------------------------------------------------
// JsonFieldReader

JsonFieldReader::JsonFieldReader(const json& fields, Pass pass, ReferenceResolver* resolver)
    : fields(fields), pass(pass), resolver(resolver) {}

JsonFieldReader::~JsonFieldReader() = default;

// Needs to run after the component's Reflect, which fills visited through Take; before that, each
// key outside reserved counts as unused. Fields that are not a JSON object have no keys and give
// an empty list.
std::vector<std::string> JsonFieldReader::UnusedKeys(std::span<const std::string_view> reserved) const {
    std::vector<std::string> unused;
    if (!fields.is_object()) {
        return unused;
    }
    for (const auto& [key, value] : fields.items()) {
        bool known = false;
        for (std::string_view name : reserved) {
            known = known || name == key;
        }
        for (std::string_view name : visited) {
            known = known || name == key;
        }
        if (!known) {
            unused.push_back(key);
        }
    }
    return unused;
}

const json* JsonFieldReader::Take(const char* name, bool isReference) {
    // Noted before any test, so that a field this pass skips, such as a reference during Values,
    // is not reported as unused.
    visited.emplace_back(name);
    if (!fields.is_object()) {
        return nullptr;
    }
    // Looked up by a view of the name: the object's map compares transparently, so no key
    // string is made for the look-up.
    const json::object_t& object = fields.get_ref<const json::object_t&>();
    auto found = object.find(std::string_view(name));
    if (found == object.end()) {
        return nullptr;
    }
    // Without a resolver the References pass yields nothing, so the reference overloads can use
    // the resolver without a null test.
    bool wanted = (pass == Pass::Values) ? !isReference : (isReference && resolver != nullptr);
    return wanted ? &found->second : nullptr;
}

// Common path of the plain value fields. A missing key leaves the value as it was, which lets a
// component's defaults stand. An error from Read is caught by reference, given the field's name
// and thrown on as the same object.
template <class V>
void JsonFieldReader::ReadValue(const char* name, V& value) {
    const json* found = Take(name, false);
    if (!found) {
        return;
    }
    try {
        Read(*found, value);
    } catch (FieldError& error) {
        error.field = name;
        throw;
    }
}

void JsonFieldReader::Field(const char* name, bool& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, int& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, float& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, double& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, std::string& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, glm::vec2& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, glm::vec3& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, glm::vec4& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, glm::quat& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, std::vector<int>& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, std::vector<float>& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, std::vector<std::string>& value) { ReadValue(name, value); }
void JsonFieldReader::Field(const char* name, std::vector<glm::vec3>& value) { ReadValue(name, value); }

void JsonFieldReader::Field(const char* name, GameObject*& ref) {
    const json* found = Take(name, true);
    if (!found) {
        return;
    }
    try {
        // A JSON null clears the reference, whereas a missing key returns earlier and leaves it
        // alone.
        ref = found->is_null() ? nullptr : resolver->ResolveObject(*found);
    } catch (FieldError& error) {
        error.field = name;
        throw;
    }
}

void JsonFieldReader::Field(const char* name, std::vector<GameObject*>& refs) {
    const json* found = Take(name, true);
    if (!found) {
        return;
    }
    try {
        if (!found->is_array()) {
            throw FieldError::Expected("an array of paths", *found);
        }
        // Filled aside and moved in at the end, so one path that fails to resolve leaves refs as
        // it was. Null elements are kept, so the positions match the array's.
        std::vector<GameObject*> read;
        for (const json& each : *found) {
            read.push_back(each.is_null() ? nullptr : resolver->ResolveObject(each));
        }
        refs = std::move(read);
    } catch (FieldError& error) {
        error.field = name;
        throw;
    }
}

void JsonFieldReader::ComponentField(const char* name, Component*& ref, const ComponentType& type) {
    const json* found = Take(name, true);
    if (!found) {
        return;
    }
    try {
        // The type comes from the component's own Reflect call, not from the JSON, which only says
        // where to look.
        ref = found->is_null() ? nullptr : resolver->ResolveComponent(*found, type);
    } catch (FieldError& error) {
        error.field = name;
        throw;
    }
}

void JsonFieldReader::ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) {
    const json* found = Take(name, true);
    if (!found) {
        return;
    }
    try {
        if (!found->is_array()) {
            throw FieldError::Expected("an array of paths", *found);
        }
        std::vector<Component*> read;
        for (const json& each : *found) {
            read.push_back(each.is_null() ? nullptr : resolver->ResolveComponent(each, type));
        }
        refs = std::move(read);
    } catch (FieldError& error) {
        error.field = name;
        throw;
    }
}

void JsonFieldReader::FieldEnum(const char* name, int& value, std::span<const char* const> names) {
    const json* found = Take(name, false);
    if (!found) {
        return;
    }
    // Only names are accepted, so even a number within the range of the list is refused. Should a
    // name occur twice in the list, its first index is taken.
    if (found->is_string()) {
        const std::string& text = found->get_ref<const std::string&>();
        for (size_t i = 0; i < names.size(); ++i) {
            if (text == names[i]) {
                value = static_cast<int>(i);
                return;
            }
        }
    }
    // Reached by an unknown name and by a value that is not a string. With the names "Open" and
    // "Shut", the text "Ajar" fails with: expected one of "Open", "Shut", got "Ajar".
    std::string choices;
    for (size_t i = 0; i < names.size(); ++i) {
        choices += fmt::format("{}\"{}\"", i == 0 ? "" : ", ", names[i]);
    }
    FieldError error = FieldError::Expected(fmt::format("one of {}", choices), *found);
    error.field = name;
    throw error;
}

// Custom fields are read in the Values pass, so their callbacks run once when a component goes
// through both passes.
void JsonFieldReader::Custom(const char* name, const CustomWrite& write, const CustomRead& read) {
    (void)write;
    if (const json* found = Take(name, false)) {
        ReadCustomField(name, read, *found);
    }
}

// ---------------------------------------------------------------------------------------------
// JsonFieldWriter

JsonFieldWriter::JsonFieldWriter(ReferenceEncoder& encoder, Rotations rotations)
    : encoder(encoder), rotations(rotations), result(std::make_unique<json>(json::object())) {}

JsonFieldWriter::~JsonFieldWriter() = default;

// Indexing adds a null under a new name and returns the existing value under a known one. A field
// listed twice therefore ends up with its last listing.
json& JsonFieldWriter::Slot(const char* name) { return (*result)[name]; }

// The overloads take non-const references because reading and writing share one visitor interface;
// the writer does not change the fields.
void JsonFieldWriter::Field(const char* name, bool& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, int& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, float& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, double& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, std::string& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, glm::vec2& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, glm::vec3& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, glm::vec4& value) { Write(Slot(name), value); }

void JsonFieldWriter::Field(const char* name, glm::quat& value) {
    // The two forms are told apart on reading by their length, 3 numbers or 4. The angles go
    // through the shortest-decimal Write and are easier to read; the quaternion form skips the
    // conversion to angles and back.
    if (rotations == Rotations::Euler) {
        Write(Slot(name), EulerFromQuaternion(value));
    } else {
        json& out = Slot(name);
        // Written in the x, y, z, w order that Read expects. The floats are widened to double as
        // they stand, which loses nothing, so the text may show more digits than a plain float
        // field does.
        out = json::array({value.x, value.y, value.z, value.w});
    }
}

void JsonFieldWriter::Field(const char* name, std::vector<int>& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, std::vector<float>& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, std::vector<std::string>& value) { Write(Slot(name), value); }
void JsonFieldWriter::Field(const char* name, std::vector<glm::vec3>& value) { Write(Slot(name), value); }

void JsonFieldWriter::Field(const char* name, GameObject*& ref) {
    json& out = Slot(name);
    // Set before the encoder is asked, so a null reference is written as null and the key is still
    // present. On reading, that null clears the reference, where a missing key would leave it.
    out = nullptr;
    if (ref) {
        encoder.EncodeObject(*ref, out);
    }
}

void JsonFieldWriter::Field(const char* name, std::vector<GameObject*>& refs) {
    json& out = Slot(name);
    out = json::array();
    for (GameObject* each : refs) {
        // A null reference still adds an element, so the positions in the list survive the round
        // trip.
        json element = nullptr;
        if (each) {
            encoder.EncodeObject(*each, element);
        }
        out.push_back(std::move(element));
    }
}

// The type is not written. The reader gets it again from the Reflect call that lists the field.
void JsonFieldWriter::ComponentField(const char* name, Component*& ref, const ComponentType& type) {
    (void)type;
    json& out = Slot(name);
    out = nullptr;
    if (ref) {
        encoder.EncodeComponent(*ref, out);
    }
}

void JsonFieldWriter::ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) {
    (void)type;
    json& out = Slot(name);
    out = json::array();
    for (Component* each : refs) {
        json element = nullptr;
        if (each) {
            encoder.EncodeComponent(*each, element);
        }
        out.push_back(std::move(element));
    }
}

void JsonFieldWriter::FieldEnum(const char* name, int& value, std::span<const char* const> names) {
    json& out = Slot(name);
    // With three names, 2 is written as the third name and 3 as the bare number 3.
    // JsonFieldReader::FieldEnum refuses such a number, so it shows up as an error when read.
    if (value >= 0 && static_cast<size_t>(value) < names.size()) {
        out = names[static_cast<size_t>(value)];
    } else {
        out = value;  // out of range: kept visible rather than dropped
    }
}

void JsonFieldWriter::Custom(const char* name, const CustomWrite& write, const CustomRead& read) {
    (void)read;
    json& out = Slot(name);
    // Clears what an earlier listing of the same name left, and gives null if the callback writes
    // nothing.
    out = nullptr;
    write(out);
}

// ---------------------------------------------------------------------------------------------
// FieldDescriber

FieldDescriber::FieldDescriber() : writer(paths) {}

FieldDescriber::~FieldDescriber() = default;

void FieldDescriber::Add(const char* name, std::string kind) {
    // Takes the value's text from the writer's result, so the writer has to have visited the field
    // of this name first. The text is compact JSON: a string field holding Door is described as
    // "Door" with its quotes.
    described.push_back(FieldDescription{name, std::move(kind), writer.Result()[name].dump()});
}

// Lets the writer do the conversion and then adds the description, in that order, because Add
// reads the slot the writer has just filled.
template <class V>
void FieldDescriber::Describe(const char* name, const char* kind, V& value) {
    writer.Field(name, value);
    Add(name, kind);
}

void FieldDescriber::Field(const char* name, bool& value) { Describe(name, "bool", value); }
void FieldDescriber::Field(const char* name, int& value) { Describe(name, "int", value); }
void FieldDescriber::Field(const char* name, float& value) { Describe(name, "float", value); }
void FieldDescriber::Field(const char* name, double& value) { Describe(name, "double", value); }
void FieldDescriber::Field(const char* name, std::string& value) { Describe(name, "string", value); }
void FieldDescriber::Field(const char* name, glm::vec2& value) { Describe(name, "vec2", value); }
void FieldDescriber::Field(const char* name, glm::vec3& value) { Describe(name, "vec3", value); }
void FieldDescriber::Field(const char* name, glm::vec4& value) { Describe(name, "vec4", value); }
void FieldDescriber::Field(const char* name, glm::quat& value) { Describe(name, "rotation", value); }
void FieldDescriber::Field(const char* name, std::vector<int>& value) { Describe(name, "int[]", value); }
void FieldDescriber::Field(const char* name, std::vector<float>& value) { Describe(name, "float[]", value); }
void FieldDescriber::Field(const char* name, std::vector<std::string>& value) { Describe(name, "string[]", value); }
void FieldDescriber::Field(const char* name, std::vector<glm::vec3>& value) { Describe(name, "vec3[]", value); }
void FieldDescriber::Field(const char* name, GameObject*& ref) { Describe(name, "object", ref); }
void FieldDescriber::Field(const char* name, std::vector<GameObject*>& refs) { Describe(name, "object[]", refs); }

void FieldDescriber::ComponentField(const char* name, Component*& ref, const ComponentType& type) {
    writer.Field(name, ref);
    Add(name, "component " + type.name);
}

void FieldDescriber::ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) {
    // The components are written as the objects that hold them, the same choice
    // PathReferenceEncoder makes for a single component. A null component, or one without an
    // object, becomes a null element and keeps its place in the list.
    std::vector<GameObject*> objects;
    for (Component* each : refs) {
        objects.push_back(each ? each->gameObject() : nullptr);
    }
    writer.Field(name, objects);
    Add(name, "component " + type.name + "[]");
}

// The described value is the enum's name in quotes, or the bare number when the index lies outside
// the names.
void FieldDescriber::FieldEnum(const char* name, int& value, std::span<const char* const> names) {
    writer.FieldEnum(name, value, names);
    Add(name, "enum");
}

void FieldDescriber::Custom(const char* name, const CustomWrite& write, const CustomRead& read) {
    // The writer calls only the write callback; read is passed along to satisfy the interface and
    // is not run, so describing a component does not change it through read.
    writer.Custom(name, write, read);
    Add(name, "custom");
}

}  // namespace bw
