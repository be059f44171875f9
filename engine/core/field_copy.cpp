/*
 * Copies reflected fields from one component to another through typed slots in memory.
 * FieldRecorder stores each listed value under its field name in a variant; RecordedFieldReader
 * finds the slot by name, checks its kind and assigns the value, handing references to the
 * caller's map first. Readers look straight into the recorder's entries, so the recording has to
 * stay unchanged while one is in use. Values that JSON would refuse are sent through a
 * JsonFieldWriter and a JsonFieldReader, whose error then reaches the caller.
 */
#include "engine/core/field_copy.h"

#include <cmath>
#include <cstring>
#include <variant>

#include <nlohmann/json.hpp>

namespace bw {

using nlohmann::json;

namespace {

// An enum as its index; the names come with the reading Reflect.
struct RecordedEnum {
    // A type of its own keeps enums apart from plain ints in the variant: asking for an int where
    // an enum was recorded is reported as another kind.
    int index = 0;
};

using RecordedValue = std::variant<bool, int, float, double, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat,
                                   std::vector<int>, std::vector<float>, std::vector<std::string>,
                                   std::vector<glm::vec3>, RecordedEnum, json, GameObject*, std::vector<GameObject*>,
                                   Component*, std::vector<Component*>>;

// Field names are string literals, mostly the very same pointer in source and copy.
bool SameName(const char* a, const char* b) { return a == b || (a[0] == b[0] && std::strcmp(a, b) == 0); }

// One of 64 bits, from the name's first eight characters.
uint64_t NameBit(const char* name) {
    // Equal names give equal bits, but unequal names may share one: "a" hashes to 97 and "ab" to
    // 97 * 31 + 98 = 3105, and both leave 33 modulo 64. A clear bit thus proves a name new, while
    // a set bit only calls for a full comparison.
    uint32_t hash = 0;
    for (int i = 0; i < 8 && name[i] != '\0'; ++i) {
        hash = hash * 31 + static_cast<unsigned char>(name[i]);
    }
    // The one has to be 64 bits wide, since the shift goes up to 63.
    return uint64_t{1} << (hash % 64);
}

// NaN does not count: the range test in the JSON reader lets it through, so a plain copy keeps it
// as the round trip would. With a count of 0 the pointer is not read and may be null.
bool AnyInfinite(const float* values, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (std::isinf(values[i])) {
            return true;
        }
    }
    return false;
}

// Values only: the JSON route below never carries references.
class NoReferences : public ReferenceEncoder {
public:
    void EncodeObject(const GameObject& object, json& out) override {
        (void)object;
        out = nullptr;
    }
    void EncodeComponent(const Component& component, json& out) override {
        (void)component;
        out = nullptr;
    }
};

// What JSON cannot carry back takes the JSON route, so that it fails with the same FieldError.
template <class V>
void ReadThroughJson(const char* name, V recorded, V& value) {
    // The recorded value comes in by copy because Field takes a non-const reference and the
    // recording is const. An infinite float is written as a number, and the reader finds it beyond
    // the float range and throws. Rotations go out as four numbers, since three Euler angles would
    // be read without the length test that has to fail here.
    NoReferences encoder;
    JsonFieldWriter writer(encoder, JsonFieldWriter::Rotations::Quaternion);
    writer.Field(name, recorded);
    JsonFieldReader reader(writer.Result(), JsonFieldReader::Pass::Values);
    reader.Field(name, value);
}

// An index outside the names is written as a bare number, while the reader takes only strings from
// the list. Index 7 with three names therefore fails with "expected one of ..., got 7".
void ReadEnumThroughJson(const char* name, int recorded, int& value, std::span<const char* const> names) {
    NoReferences encoder;
    JsonFieldWriter writer(encoder, JsonFieldWriter::Rotations::Quaternion);
    writer.FieldEnum(name, recorded, names);
    JsonFieldReader reader(writer.Result(), JsonFieldReader::Pass::Values);
    reader.FieldEnum(name, value, names);
}

}  // namespace

// Keeps the pointer to the name and not its text, so a name has to outlive the recording, as
// string literals do.
struct FieldRecorder::Entry {
    const char* name = "";
    RecordedValue value;
};

// ---------------------------------------------------------------------------------------------
// FieldRecorder

FieldRecorder::FieldRecorder() = default;

// Defined here, where Entry is complete: the vector of entries cannot destroy its elements from
// the header's forward declaration.
FieldRecorder::~FieldRecorder() = default;

// Old entries stay in the vector with their values until they are overwritten or the recorder is
// destroyed. Readers stop at used, so they do not see them.
void FieldRecorder::Clear() {
    used = 0;
    namesSeen = 0;
}

// The returned reference holds until the next call, which may grow the vector and move its
// entries. A reused entry still carries the value of an earlier recording, so the caller has to
// overwrite it.
FieldRecorder::Entry& FieldRecorder::Slot(const char* name) {
    // A name listed twice is rare; the mask spares the search for the others.
    const uint64_t bit = NameBit(name);
    if (namesSeen & bit) {
        for (size_t i = 0; i < used; ++i) {
            if (SameName(entries[i].name, name)) {
                return entries[i];
            }
        }
    }
    namesSeen |= bit;
    // Grows only when no spare entry is left: after a component with 5 different names and a
    // Clear, one with 3 fills entries 0 to 2 and leaves the other two as they were.
    if (used == entries.size()) {
        entries.emplace_back();
    }
    Entry& entry = entries[used++];
    entry.name = name;
    return entry;
}

// Assigns in place when the slot held the same kind before, so strings and lists keep their
// memory from one component to the next.
template <class V>
void FieldRecorder::Record(const char* name, const V& value) {
    RecordedValue& slot = Slot(name).value;
    if (V* same = std::get_if<V>(&slot)) {
        *same = value;
    } else {
        slot.emplace<V>(value);
    }
}

void FieldRecorder::Field(const char* name, bool& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, int& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, float& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, double& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, std::string& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, glm::vec2& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, glm::vec3& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, glm::vec4& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, glm::quat& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, std::vector<int>& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, std::vector<float>& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, std::vector<std::string>& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, std::vector<glm::vec3>& value) { Record(name, value); }
void FieldRecorder::Field(const char* name, GameObject*& ref) { Record(name, ref); }
void FieldRecorder::Field(const char* name, std::vector<GameObject*>& refs) { Record(name, refs); }

// Only the pointer is recorded. ReferenceMap goes from component to component, so the type is not
// needed to find the target.
void FieldRecorder::ComponentField(const char* name, Component*& ref, const ComponentType& type) {
    (void)type;
    Record(name, ref);
}

void FieldRecorder::ComponentsField(const char* name, std::vector<Component*>& refs, const ComponentType& type) {
    (void)type;
    Record(name, refs);
}

// The index is stored unchecked; RecordedFieldReader::FieldEnum tests it against the names it is
// given.
void FieldRecorder::FieldEnum(const char* name, int& value, std::span<const char* const> names) {
    (void)names;
    Record(name, RecordedEnum{value});
}

// Custom fields are kept as JSON, the form their callbacks work with. The slot is set to null
// before write runs, so a callback that writes nothing records null and not what an earlier
// component left there.
void FieldRecorder::Custom(const char* name, const CustomWrite& write, const CustomRead& read) {
    (void)read;
    RecordedValue& slot = Slot(name).value;
    json* out = std::get_if<json>(&slot);
    if (!out) {
        out = &slot.emplace<json>();
    }
    *out = nullptr;
    write(*out);
}

// ---------------------------------------------------------------------------------------------
// RecordedFieldReader

RecordedFieldReader::RecordedFieldReader(const FieldRecorder& recorded, Pass pass, const ReferenceMap* references)
    : recorded(recorded), pass(pass), references(references) {}

RecordedFieldReader::~RecordedFieldReader() = default;

// Searches the entries as a ring that starts at the cursor, so a copy listing its fields in the
// recorded order finds each one at once or just past the entries its pass skips. With 4 entries
// and the cursor at 3, a name held by entry 0 is found on the second step, and the cursor moves to
// 1.
template <class V>
const V* RecordedFieldReader::Take(const char* name, bool isReference) {
    // Without a map the References pass yields nothing, which lets the reference overloads use the
    // map without testing it for null.
    const bool wanted = (pass == Pass::Values) ? !isReference : (isReference && references != nullptr);
    if (!wanted) {
        return nullptr;
    }
    const size_t count = recorded.used;
    for (size_t step = 0; step < count; ++step) {
        // The cursor may equal count, after the last entry was taken. Cursor plus step stays below
        // twice count, so one subtraction brings the index back in range.
        size_t index = cursor + step;
        if (index >= count) {
            index -= count;
        }
        const FieldRecorder::Entry& entry = recorded.entries[index];
        if (!SameName(entry.name, name)) {
            continue;
        }
        cursor = index + 1;
        const V* value = std::get_if<V>(&entry.value);
        if (!value) {
            // Kinds must match exactly: nothing is converted, not even an int to a float.
            throw FieldError("the source lists this field as another kind", name);
        }
        return value;
    }
    return nullptr;
}

void RecordedFieldReader::Field(const char* name, bool& value) {
    if (const bool* found = Take<bool>(name, false)) value = *found;
}

void RecordedFieldReader::Field(const char* name, int& value) {
    if (const int* found = Take<int>(name, false)) value = *found;
}

void RecordedFieldReader::Field(const char* name, float& value) {
    const float* found = Take<float>(name, false);
    if (!found) {
        return;
    }
    if (std::isinf(*found)) {
        ReadThroughJson(name, *found, value);
        return;
    }
    value = *found;
}

// No test for infinity here: the JSON reader puts no range on doubles, so an infinite one comes
// through that route too.
void RecordedFieldReader::Field(const char* name, double& value) {
    if (const double* found = Take<double>(name, false)) value = *found;
}

void RecordedFieldReader::Field(const char* name, std::string& value) {
    if (const std::string* found = Take<std::string>(name, false)) value = *found;
}

template <class V>
void RecordedFieldReader::ReadFloats(const char* name, V& value) {
    const V* found = Take<V>(name, false);
    if (!found) {
        return;
    }
    if (AnyInfinite(&found->x, V::length())) {
        ReadThroughJson(name, *found, value);
        return;
    }
    value = *found;
}

void RecordedFieldReader::Field(const char* name, glm::vec2& value) { ReadFloats(name, value); }
void RecordedFieldReader::Field(const char* name, glm::vec3& value) { ReadFloats(name, value); }
void RecordedFieldReader::Field(const char* name, glm::vec4& value) { ReadFloats(name, value); }

// As read back from JSON: normalised. No length (zero, infinite, not a number) is an error.
void RecordedFieldReader::Field(const char* name, glm::quat& value) {
    const glm::quat* found = Take<glm::quat>(name, false);
    if (!found) {
        return;
    }
    // The first test below is written with a negation so that a NaN length fails it as zero does.
    // Finite numbers can end there too, when their squares overflow to an infinite length. A
    // recorded x, y, z, w of 0, 0, 0, 2 has length 2 and is copied as 0, 0, 0, 1.
    const float length = glm::length(*found);
    if (!(length > 0.0f) || !std::isfinite(length)) {
        ReadThroughJson(name, *found, value);
        return;
    }
    value = *found / length;
}

void RecordedFieldReader::Field(const char* name, std::vector<int>& value) {
    if (const std::vector<int>* found = Take<std::vector<int>>(name, false)) value = *found;
}

void RecordedFieldReader::Field(const char* name, std::vector<float>& value) {
    const std::vector<float>* found = Take<std::vector<float>>(name, false);
    if (!found) {
        return;
    }
    if (AnyInfinite(found->data(), found->size())) {
        ReadThroughJson(name, *found, value);
        return;
    }
    value = *found;
}

void RecordedFieldReader::Field(const char* name, std::vector<std::string>& value) {
    if (const std::vector<std::string>* found = Take<std::vector<std::string>>(name, false)) value = *found;
}

void RecordedFieldReader::Field(const char* name, std::vector<glm::vec3>& value) {
    const std::vector<glm::vec3>* found = Take<std::vector<glm::vec3>>(name, false);
    if (!found) {
        return;
    }
    // Three floats a point, so 2 points are tested as 6 floats. An empty list has no front element
    // to point at, hence the null.
    if (AnyInfinite(found->empty() ? nullptr : &found->front().x, 3 * found->size())) {
        ReadThroughJson(name, *found, value);
        return;
    }
    value = *found;
}

void RecordedFieldReader::Field(const char* name, GameObject*& ref) {
    if (GameObject* const* found = Take<GameObject*>(name, true)) {
        // A recorded null clears the reference, while a field that was not recorded leaves it
        // alone.
        ref = *found ? references->MapObject(*found) : nullptr;
    }
}

void RecordedFieldReader::Field(const char* name, std::vector<GameObject*>& refs) {
    const std::vector<GameObject*>* found = Take<std::vector<GameObject*>>(name, true);
    if (!found) {
        return;
    }
    // Collected aside, so refs keeps its old list if the map throws. Nulls stay in their places,
    // so positions match the source's.
    std::vector<GameObject*> mapped;
    mapped.reserve(found->size());
    for (GameObject* each : *found) {
        mapped.push_back(each ? references->MapObject(each) : nullptr);
    }
    refs = std::move(mapped);
}

void RecordedFieldReader::ComponentField(const char* name, Component*& ref, const ComponentType& type) {
    (void)type;
    if (Component* const* found = Take<Component*>(name, true)) {
        ref = *found ? references->MapComponent(*found) : nullptr;
    }
}

void RecordedFieldReader::ComponentsField(const char* name, std::vector<Component*>& refs,
                                          const ComponentType& type) {
    (void)type;
    const std::vector<Component*>* found = Take<std::vector<Component*>>(name, true);
    if (!found) {
        return;
    }
    std::vector<Component*> mapped;
    mapped.reserve(found->size());
    for (Component* each : *found) {
        mapped.push_back(each ? references->MapComponent(each) : nullptr);
    }
    refs = std::move(mapped);
}

// By name, as JSON holds it: the first of the names equal to the recorded one.
void RecordedFieldReader::FieldEnum(const char* name, int& value, std::span<const char* const> names) {
    const RecordedEnum* found = Take<RecordedEnum>(name, false);
    if (!found) {
        return;
    }
    if (found->index < 0 || static_cast<size_t>(found->index) >= names.size()) {
        ReadEnumThroughJson(name, found->index, value, names);
        return;
    }
    const char* recordedName = names[static_cast<size_t>(found->index)];
    // Needs no end test, since the recorded index itself matches at the latest. With the names
    // "Off", "On", "Off" a recorded 2 becomes 0, the index JSON would give back.
    for (size_t i = 0;; ++i) {
        if (std::strcmp(names[i], recordedName) == 0) {
            value = static_cast<int>(i);
            return;
        }
    }
}

void RecordedFieldReader::Custom(const char* name, const CustomWrite& write, const CustomRead& read) {
    (void)write;
    // Custom fields belong to the Values pass. Going through ReadCustomField gives a failing
    // callback the same error, field name included, as a read by JsonFieldReader.
    if (const json* found = Take<json>(name, false)) {
        ReadCustomField(name, read, *found);
    }
}

}  // namespace bw
