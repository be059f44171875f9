/*
 * On Awake, looks up the template named by the reflected field in the object's scene and
 * instantiates it for that object; a failed lookup logs an error and leaves copy as it was.
 */
#include "engine/template_copy.h"

#include "engine/field_visitor.h"
#include "engine/log.h"
#include "engine/scene.h"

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
