#pragma once
// Copying a component's reflected fields into a fresh component of the same type, without
// going through JSON. The source's Reflect records every value (FieldRecorder); the copy's
// Reflect then takes them back (RecordedFieldReader) in the scene loader's two passes, values
// first, references second, with each reference mapped by the caller (into the copy, or kept).
//
//   FieldRecorder recorded;
//   source->Reflect(recorded);
//   RecordedFieldReader values(recorded, RecordedFieldReader::Pass::Values);
//   copy->Reflect(values);
//   RecordedFieldReader references(recorded, RecordedFieldReader::Pass::References, &map);
//   copy->Reflect(references);
//
// The copy gets what a JSON round trip gives (JsonFieldWriter with exact rotations, then
// JsonFieldReader): the same values (rotations normalised, enums matched by name, a field
// listed twice read from its last listing), and for what JSON cannot carry back (an infinite
// float, an enum outside its names, a rotation of no length) the same FieldError.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/field_visitor.h"

namespace bw {

// Where a copied reference points: inside the copied tree, at the copy's counterpart; outside,
// at the original. Never given null.
class ReferenceMap {
public:
    virtual ~ReferenceMap() = default;
    virtual GameObject* MapObject(GameObject* original) const = 0;
    virtual Component* MapComponent(Component* original) const = 0;
};

// Records the fields a Reflect lists, in order, by value.
class FieldRecorder : public FieldVisitor {
public:
    FieldRecorder();
    ~FieldRecorder() override;
    FieldRecorder(const FieldRecorder&) = delete;
    FieldRecorder& operator=(const FieldRecorder&) = delete;

    // Forgets what was recorded, keeping the memory for the next component.
    void Clear();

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
    friend class RecordedFieldReader;
    struct Entry;

    // The entry for a field name: a new one, or the earlier one of the same name (whose
    // value the new listing replaces, as a JSON object's key would).
    Entry& Slot(const char* name);
    template <class V>
    void Record(const char* name, const V& value);

    std::vector<Entry> entries;
    size_t used = 0;         // entries [0, used) hold this recording; the rest are kept for reuse
    uint64_t namesSeen = 0;  // a bit for each name recorded (several names may share one)
};

// Reads a recording into a component of the recorded type. Fields the recording lacks keep
// their values; a field recorded as another kind is a FieldError.
class RecordedFieldReader : public FieldVisitor {
public:
    enum class Pass { Values, References };

    // recorded must outlive the reader; references is needed for the References pass.
    RecordedFieldReader(const FieldRecorder& recorded, Pass pass, const ReferenceMap* references = nullptr);
    ~RecordedFieldReader() override;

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
    // The recorded value of a field in this pass, or null when the pass skips it or nothing
    // was recorded under the name.
    template <class V>
    const V* Take(const char* name, bool isReference);
    template <class V>
    void ReadFloats(const char* name, V& value);

    const FieldRecorder& recorded;
    Pass pass;
    const ReferenceMap* references;
    size_t cursor = 0;  // where the next name is looked for first: the copy lists fields in the source's order
};

}  // namespace bw
