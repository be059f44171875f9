/*
 * Looks up the named template in the object's own scene on Awake and instantiates it beneath that
 * object; with no scene or no match it logs an error and copy stays null.
 */
#include "engine/core/template_copy.h"

#include "engine/core/field_visitor.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace bw {

void TemplateCopy::Reflect(FieldVisitor& visitor) {
    visitor.Field("templateName", templateName);
}

void TemplateCopy::Awake() {
    const Scene* scene = gameObject()->scene();
    const GameObject* source = scene ? scene->Template(templateName) : nullptr;
    if (!source) {
        Log::Errorf("TemplateCopy on \"{}\": the scene has no template \"{}\"", gameObject()->Path(), templateName);
        return;
    }
    copy = Instantiate(*source, gameObject());
}

}  // namespace bw
