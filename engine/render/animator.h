#pragma once
// Animator: the animation controller of one object, driven by named parameters. It holds
// float and bool parameters and triggers by name; whoever draws the object reads them.
//
//   animator->SetBool("Run", true);
//   animator->SetFloat("RunMultiplier", 1.5f);
//   animator->SetTrigger("Welding");          // stays set until consumed or reset
//
// A parameter that was never set reads as 0 / false. Every call that changes a value counts
// in changeCount, and every SetTrigger in the trigger's own count, so tests can see what the
// game asked for even after a trigger was consumed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"

namespace bw {

class Animator : public Component {
public:
    // ---- set by the scene ----
    std::string controllerName;  // which animation set the drawing side plays

    // ---- kept ----
    int64_t changeCount = 0;  // value changes and triggers set since creation

    // ---- called by other components ----
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Clears the trigger and says whether it was set (the drawing side consumes triggers).
    bool ConsumeTrigger(std::string_view name);
    // How many times SetTrigger was called for this name.
    int64_t TriggerCount(std::string_view name) const;

    // ---- lifecycle ----
    const char* TypeName() const override { return "Animator"; }
    void Reflect(FieldVisitor& visitor) override;

private:
    struct Parameter {
        std::string name;
        float floatValue = 0.0f;
        bool boolValue = false;
        bool triggerSet = false;
        int64_t triggerCount = 0;
    };

    Parameter* FindParameter(std::string_view name);
    const Parameter* FindParameter(std::string_view name) const;
    Parameter& Slot(std::string_view name);

    std::vector<Parameter> parameters;  // few per animator; a linear search is the fastest
};

}  // namespace bw
