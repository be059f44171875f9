#pragma once
// Field reflection. A component lists the fields the scene sets in one function:
//
//   void Follower::Reflect(FieldVisitor& v) {
//       v.Field("speed", speed);             // float
//       v.Field("target", target);           // GameObject*, a path in scene files
//       v.Field("manager", manager);         // BridgeGameManager*, a component reference
//       v.FieldEnum("color", color, kWorkerColorNames);
//       v.Custom("price", [&](nlohmann::json& out) { out = price.ToString(); },
//                         [&](const nlohmann::json& in) { price = ParsePrice(in); });
//   }
//
// Visitors: JsonFieldReader (scene loader), JsonFieldWriter (scene saving, the inspector's dump),
// FieldDescriber (name, kind and value as text), and FieldRecorder with RecordedFieldReader
// (template copies, field_copy.h).
//
// JSON forms: numbers; [x, y] / [x, y, z] / [x, y, z, w] for vectors; rotations as Euler
// degrees [x, y, z] (a quaternion [x, y, z, w] is accepted too); enums as the value's name;
// references as a path string or null.

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

namespace bw {

class Component;
class GameObject;
template <class T>
const T* ComponentCast(const Component* component);  // component.h

// Identifies a component type for typed references: its name (for messages) and a test.
struct ComponentType {
    std::string name;
    bool (*matches)(const Component*) = nullptr;

    template <class T>
    static const ComponentType& Of();
};

// The first component of the object that matches the type, or null.
Component* FirstComponentOfType(const GameObject& object, const ComponentType& type);
// "bw::BridgeGameManager" -> "BridgeGameManager".
std::string ReadableTypeName(const char* mangledName);

// A bad value: "expected an array of 3 numbers, got "red"". The reader adds the field name;
// the scene loader adds the file, object and component.
class FieldError : public std::runtime_error {
public:
    explicit FieldError(const std::string& message, std::string field = "")
        : std::runtime_error(message), field(std::move(field)) {}
    static FieldError Expected(std::string_view expectation, const nlohmann::json& got);

    std::string field;  // set by the reader
};

// A short rendering of a JSON value for messages.
std::string JsonPreview(const nlohmann::json& value);

class FieldVisitor {
public:
    using CustomWrite = std::function<void(nlohmann::json& out)>;
    using CustomRead = std::function<void(const nlohmann::json& in)>;  // throws FieldError

    virtual ~FieldVisitor() = default;

    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, float& value) = 0;
    virtual void Field(const char* name, double& value) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    virtual void Field(const char* name, glm::vec2& value) = 0;
    virtual void Field(const char* name, glm::vec3& value) = 0;
    virtual void Field(const char* name, glm::vec4& value) = 0;
    virtual void Field(const char* name, glm::quat& value) = 0;
    virtual void Field(const char* name, std::vector<int>& value) = 0;
    virtual void Field(const char* name, std::vector<float>& value) = 0;
    virtual void Field(const char* name, std::vector<std::string>& value) = 0;
    virtual void Field(const char* name, std::vector<glm::vec3>& value) = 0;

    // References to objects: a path in scene files.
    virtual void Field(const char* name, GameObject*& ref) = 0;
    virtual void Field(const char* name, std::vector<GameObject*>& refs) = 0;

    // References to components: the path of an object; the first component of type T on it.
    template <class T>
        requires std::derived_from<T, Component>
    void Field(const char* name, T*& ref) {
        Component* untyped = ref;
        ComponentField(name, untyped, ComponentType::Of<T>());
        ref = static_cast<T*>(untyped);
    }
    template <class T>
        requires std::derived_from<T, Component>
    void Field(const char* name, std::vector<T*>& refs) {
        std::vector<Component*> untyped(refs.begin(), refs.end());
        ComponentsField(name, untyped, ComponentType::Of<T>());
        refs.clear();
        for (Component* each : untyped) {
            refs.push_back(static_cast<T*>(each));
        }
    }

    // An enum held as an int index into names; JSON holds the name.
    virtual void FieldEnum(const char* name, int& value, std::span<const char* const> names) = 0;
    template <class E>
        requires std::is_enum_v<E>
    void FieldEnum(const char* name, E& value, std::span<const char* const> names) {
        int index = static_cast<int>(value);
        FieldEnum(name, index, names);
        value = static_cast<E>(index);
    }

    // A type the engine does not know (big numbers, tables): the component converts.
    virtual void Custom(const char* name, const CustomWrite& write, const CustomRead& read) = 0;

protected:
    // The typed reference fields land here; the visitor guarantees that what it stores
    // matches the type.
    virtual void ComponentField(const char* name, Component*& ref, const ComponentType& type) = 0;
    virtual void ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) = 0;
};

// Runs a Custom field's read on a JSON value; what it throws becomes a FieldError on the field,
// as JsonFieldReader reports it.
void ReadCustomField(const char* name, const FieldVisitor::CustomRead& read, const nlohmann::json& value);

// Turns reference values of a JSON document into objects. Throws FieldError when the value
// names nothing. Null values never reach it.
class ReferenceResolver {
public:
    virtual ~ReferenceResolver() = default;
    virtual GameObject* ResolveObject(const nlohmann::json& value) = 0;
    // By default: the first component of the type on the object ResolveObject finds.
    virtual Component* ResolveComponent(const nlohmann::json& value, const ComponentType& type);
};

// Turns references into JSON values; null pointers never reach it.
class ReferenceEncoder {
public:
    virtual ~ReferenceEncoder() = default;
    virtual void EncodeObject(const GameObject& object, nlohmann::json& out) = 0;
    virtual void EncodeComponent(const Component& component, nlohmann::json& out) = 0;
};

// Writes references as the path a scene file would use: "World/Boat", "@Worker/Arm" inside
// template Worker.
class PathReferenceEncoder : public ReferenceEncoder {
public:
    void EncodeObject(const GameObject& object, nlohmann::json& out) override;
    void EncodeComponent(const Component& component, nlohmann::json& out) override;
};

// The path a scene file would use for the object (see PathReferenceEncoder).
std::string ReferencePath(const GameObject& object);

// Reads fields from a JSON object ({"speed": 2, "target": "World/Boat"}). Absent fields keep
// their values. Values are read in the Values pass; references, which may point at objects
// made later, in the References pass (the Values pass checks only their form).
class JsonFieldReader : public FieldVisitor {
public:
    enum class Pass { Values, References };

    // fields must outlive the reader; resolver is needed for the References pass.
    JsonFieldReader(const nlohmann::json& fields, Pass pass, ReferenceResolver* resolver = nullptr);
    ~JsonFieldReader() override;

    // Keys of the JSON object that no visited field used, except the reserved ones.
    std::vector<std::string> UnusedKeys(std::span<const std::string_view> reserved) const;
    // Names of the fields visited so far, in order (the Reflect's own strings, literals).
    const std::vector<std::string_view>& VisitedNames() const { return visited; }

    using FieldVisitor::Field;
    using FieldVisitor::FieldEnum;
    void Field(const char* name, bool& value) override;
    void Field(const char* name, int& value) override;
    void Field(const char* name, float& value) override;
    void Field(const char* name, double& value) override;
    void Field(const char* name, std::string& value) override;
    void Field(const char* name, glm::vec2& value) override;
    void Field(const char* name, glm::vec3& value) override;
    void Field(const char* name, glm::vec4& value) override;
    void Field(const char* name, glm::quat& value) override;
    void Field(const char* name, std::vector<int>& value) override;
    void Field(const char* name, std::vector<float>& value) override;
    void Field(const char* name, std::vector<std::string>& value) override;
    void Field(const char* name, std::vector<glm::vec3>& value) override;
    void Field(const char* name, GameObject*& ref) override;
    void Field(const char* name, std::vector<GameObject*>& refs) override;
    void FieldEnum(const char* name, int& value, std::span<const char* const> names) override;
    void Custom(const char* name, const CustomWrite& write, const CustomRead& read) override;

protected:
    void ComponentField(const char* name, Component*& ref, const ComponentType& type) override;
    void ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) override;

private:
    // The JSON value of a field in this pass, or null when the pass skips it.
    const nlohmann::json* Take(const char* name, bool isReference);
    template <class V>
    void ReadValue(const char* name, V& value);

    const nlohmann::json& fields;
    Pass pass;
    ReferenceResolver* resolver;
    std::vector<std::string_view> visited;
};

// Writes fields into a JSON object.
class JsonFieldWriter : public FieldVisitor {
public:
    // Rotations as Euler degrees (readable) or as exact quaternions [x, y, z, w] (copies).
    enum class Rotations { Euler, Quaternion };

    explicit JsonFieldWriter(ReferenceEncoder& encoder, Rotations rotations = Rotations::Euler);
    ~JsonFieldWriter() override;

    const nlohmann::json& Result() const { return *result; }

    using FieldVisitor::Field;
    using FieldVisitor::FieldEnum;
    void Field(const char* name, bool& value) override;
    void Field(const char* name, int& value) override;
    void Field(const char* name, float& value) override;
    void Field(const char* name, double& value) override;
    void Field(const char* name, std::string& value) override;
    void Field(const char* name, glm::vec2& value) override;
    void Field(const char* name, glm::vec3& value) override;
    void Field(const char* name, glm::vec4& value) override;
    void Field(const char* name, glm::quat& value) override;
    void Field(const char* name, std::vector<int>& value) override;
    void Field(const char* name, std::vector<float>& value) override;
    void Field(const char* name, std::vector<std::string>& value) override;
    void Field(const char* name, std::vector<glm::vec3>& value) override;
    void Field(const char* name, GameObject*& ref) override;
    void Field(const char* name, std::vector<GameObject*>& refs) override;
    void FieldEnum(const char* name, int& value, std::span<const char* const> names) override;
    void Custom(const char* name, const CustomWrite& write, const CustomRead& read) override;

protected:
    void ComponentField(const char* name, Component*& ref, const ComponentType& type) override;
    void ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) override;

private:
    nlohmann::json& Slot(const char* name);

    ReferenceEncoder& encoder;
    Rotations rotations;
    std::unique_ptr<nlohmann::json> result;
};

// Lists fields as text for the debug inspector.
struct FieldDescription {
    std::string name;
    std::string kind;   // "bool", "int", "float", "vec3", "object", "component BridgeGameManager", ...
    std::string value;  // the JSON form as text: 2.5, [0,1,0], "World/Boat", null
};

class FieldDescriber : public FieldVisitor {
public:
    FieldDescriber();
    ~FieldDescriber() override;

    const std::vector<FieldDescription>& Fields() const { return described; }

    using FieldVisitor::Field;
    using FieldVisitor::FieldEnum;
    void Field(const char* name, bool& value) override;
    void Field(const char* name, int& value) override;
    void Field(const char* name, float& value) override;
    void Field(const char* name, double& value) override;
    void Field(const char* name, std::string& value) override;
    void Field(const char* name, glm::vec2& value) override;
    void Field(const char* name, glm::vec3& value) override;
    void Field(const char* name, glm::vec4& value) override;
    void Field(const char* name, glm::quat& value) override;
    void Field(const char* name, std::vector<int>& value) override;
    void Field(const char* name, std::vector<float>& value) override;
    void Field(const char* name, std::vector<std::string>& value) override;
    void Field(const char* name, std::vector<glm::vec3>& value) override;
    void Field(const char* name, GameObject*& ref) override;
    void Field(const char* name, std::vector<GameObject*>& refs) override;
    void FieldEnum(const char* name, int& value, std::span<const char* const> names) override;
    void Custom(const char* name, const CustomWrite& write, const CustomRead& read) override;

protected:
    void ComponentField(const char* name, Component*& ref, const ComponentType& type) override;
    void ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) override;

private:
    template <class V>
    void Describe(const char* name, const char* kind, V& value);
    void Add(const char* name, std::string kind);

    PathReferenceEncoder paths;
    JsonFieldWriter writer;
    std::vector<FieldDescription> described;
};

template <class T>
const ComponentType& ComponentType::Of() {
    static const ComponentType type{
        ReadableTypeName(typeid(T).name()),
        [](const Component* component) { return ComponentCast<T>(component) != nullptr; },
    };
    return type;
}

}  // namespace bw
