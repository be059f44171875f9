#pragma once
// Scene files. A scene is a JSON file:
//
//   {
//     "name": "Park Bridge",                          optional; default: the file name without .json
//     "include_templates": ["templates/workers.json"], optional; relative to this file's folder
//     "templates": { "Worker": {object}, ... },       optional; copied with Instantiate("Worker")
//     "objects": [ {object}, ... ]                    the root objects, in order
//   }
//
// An object:
//
//   {
//     "name": "Boat",                 required (in a template: defaults to the template's key);
//                                     must not contain "/"
//     "active": true,                 optional, default true
//     "position": [0, 0, 0],          local, optional
//     "rotation": [0, 90, 0],         local Euler degrees (Z, then X, then Y), optional;
//                                     [x, y, z, w] is read as a quaternion
//     "scale": [1, 1, 1],             local, optional
//     "template": "Segment",          optional, scene objects only: the components and children
//                                     are a copy of that template's (the object has neither of
//                                     its own); name, flags and transform stay the object's
//     "components": [
//       { "type": "MeshRenderer", "enabled": true, "mesh": "box", "color": [1, 0, 0, 1] },
//       { "type": "Follower", "target": "World/Boat" }
//     ],
//     "children": [ {object}, ... ]
//   }
//
// A component has "type" (a name in the ComponentRegistry), optionally "enabled", and the fields
// its Reflect lists; absent fields keep the component's defaults. Any other key is an error:
// an unknown field is almost always a typo.
//
// References (fields holding GameObject* or a component pointer) are paths or null:
//   "World/Boat"       from the scene's root objects
//   "@Worker"          the root of template Worker; "@Worker/Arm" an object inside it
//   "." / "./Arm"      inside a template only: its root / an object below its root
// A component reference names an object; the field gets the first component of its type there.
// References are resolved after the whole file (and its included templates) is built, before
// any Awake. Template files hold only "templates" and "include_templates"; their absolute
// paths refer to the scene that includes them.
//
// Errors throw SceneError naming the file, the object path, the component, the field and what
// was expected; nothing of a scene that failed is left behind.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bw {

class Scene;

class SceneError : public std::runtime_error {
public:
    explicit SceneError(const std::string& message) : std::runtime_error(message) {}

    // "file: object "A/B" component "Type" field "f": message"; empty parts are left out.
    static SceneError At(std::string_view file, std::string_view objectPath, std::string_view component,
                         std::string_view field, std::string_view message);
};

class SceneLoader {
public:
    // Builds the scene of a file, not yet live (no Awake has run). Throws SceneError.
    static std::unique_ptr<Scene> LoadFile(const std::string& file);
    // The same from text; file is used for messages and to find included files.
    static std::unique_ptr<Scene> LoadText(std::string_view text, const std::string& file);

    // A check run on every scene once it is built and its references are resolved, before it
    // goes live. A validator throws SceneError to stop the scene; the loader puts the file name
    // in front of the message. Validators run in the order they were added.
    using Validator = std::function<void(const Scene&)>;
    static void AddValidator(Validator validator);

private:
    class Builder;
};

}  // namespace bw
