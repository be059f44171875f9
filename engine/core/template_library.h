#pragma once
// A scene's templates: object trees kept outside the scene graph, inactive, to be copied any
// number of times (Instantiate). Copying runs through each component's Reflect: the source's
// fields are recorded, then read into a fresh component of the same type (field_copy.h), with
// references into the source tree redirected into the copy.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/game_object.h"

namespace bw {

class Scene;

class TemplateLibrary {
public:
    explicit TemplateLibrary(Scene* scene);
    ~TemplateLibrary();
    TemplateLibrary(const TemplateLibrary&) = delete;
    TemplateLibrary& operator=(const TemplateLibrary&) = delete;

    // The root of the template with this name, or null.
    GameObject* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    std::vector<std::string> Names() const;
    size_t Count() const { return named.size(); }

    // Takes a template tree. False when the name is taken (the tree is then dropped).
    bool Add(std::string name, std::unique_ptr<GameObject> root);

    // How a copy's fields are filled: straight from the source's, or written to JSON and read
    // back, the older way, which gives the same copy and is kept to check and measure the
    // direct one against.
    enum class FieldCopy { Direct, ThroughJson };

    // The copying behind Instantiate. position / rotation, when given, are world values.
    static GameObject* Copy(const GameObject& source, GameObject* parent, const glm::vec3* position,
                            const glm::quat* rotation, FieldCopy fields = FieldCopy::Direct);

    // Gives target, a detached object without components or children, a copy of source's
    // components and children; target keeps its own name, flags and transform. References
    // to source itself lead to target. The scene loader builds objects made from a template
    // this way.
    static void CopyContents(const GameObject& source, GameObject& target);

private:
    friend class SceneManager;

    // Each source object with its copy: as a map, and in depth-first order.
    using CopyMap = std::unordered_map<const GameObject*, GameObject*>;
    using CopyOrder = std::vector<std::pair<const GameObject*, GameObject*>>;
    static std::unique_ptr<GameObject> CopyTree(const GameObject& source, CopyMap& copies, CopyOrder& order);
    static void CopyBelow(const GameObject& source, GameObject& target, CopyMap& copies, CopyOrder& order);
    static void CopyFields(const GameObject& source, const CopyMap& copies, const CopyOrder& order);
    static void CopyFieldsThroughJson(const GameObject& source, const CopyMap& copies, const CopyOrder& order);

    ObjectSet set;
    std::vector<std::pair<std::string, GameObject*>> named;
};

}  // namespace bw
