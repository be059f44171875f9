/*
 * Keeps an object's parameters in one list, where a name's float, bool and trigger share a single
 * entry. The setters go through Slot, which adds the entry on first use. Getters and the calls
 * that clear a trigger only search, so an unknown name adds nothing.
 */
#include "engine/render/animator.h"

#include "engine/core/field_visitor.h"

namespace bw {

void Animator::Reflect(FieldVisitor& visitor) {
    visitor.Field("controllerName", controllerName);
}

Animator::Parameter* Animator::FindParameter(std::string_view name) {
    for (Parameter& parameter : parameters) {
        if (parameter.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

const Animator::Parameter* Animator::FindParameter(std::string_view name) const {
    for (const Parameter& parameter : parameters) {
        if (parameter.name == name) {
            return &parameter;
        }
    }
    return nullptr;
}

// The reference holds only until another new name is added, since push_back may move the entries.
Animator::Parameter& Animator::Slot(std::string_view name) {
    if (Parameter* existing = FindParameter(name)) {
        return *existing;
    }
    parameters.push_back(Parameter{std::string(name)});
    return parameters.back();
}

void Animator::SetFloat(std::string_view name, float value) {
    Parameter& parameter = Slot(name);
    // Setting the value already held is not counted, nor is setting a new name to 0, though that
    // still creates its entry.
    if (parameter.floatValue != value) {
        parameter.floatValue = value;
        ++changeCount;
    }
}

float Animator::GetFloat(std::string_view name) const {
    const Parameter* parameter = FindParameter(name);
    return parameter ? parameter->floatValue : 0.0f;
}

void Animator::SetBool(std::string_view name, bool value) {
    Parameter& parameter = Slot(name);
    if (parameter.boolValue != value) {
        parameter.boolValue = value;
        ++changeCount;
    }
}

bool Animator::GetBool(std::string_view name) const {
    const Parameter* parameter = FindParameter(name);
    return parameter && parameter->boolValue;
}

void Animator::SetTrigger(std::string_view name) {
    Parameter& parameter = Slot(name);
    parameter.triggerSet = true;
    // Counts repeats as well: two calls before a consume give a count of 2, yet ConsumeTrigger
    // returns true just once.
    ++parameter.triggerCount;
    ++changeCount;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Parameter* parameter = FindParameter(name); parameter && parameter->triggerSet) {
        parameter->triggerSet = false;
        ++changeCount;
    }
}

bool Animator::IsTriggerSet(std::string_view name) const {
    const Parameter* parameter = FindParameter(name);
    return parameter && parameter->triggerSet;
}

// Unlike ResetTrigger, this leaves changeCount alone, so reading triggers for drawing does not
// count as a change.
bool Animator::ConsumeTrigger(std::string_view name) {
    Parameter* parameter = FindParameter(name);
    if (!parameter || !parameter->triggerSet) {
        return false;
    }
    parameter->triggerSet = false;
    return true;
}

int64_t Animator::TriggerCount(std::string_view name) const {
    const Parameter* parameter = FindParameter(name);
    return parameter ? parameter->triggerCount : 0;
}

}  // namespace bw
