/*
 * Keeps the lists of enabled mesh renderers, cameras and lights, and turns them into the plain
 * values the renderer draws from. OnEnable adds a component to its list and OnDisable takes it
 * out, so the gather and lookup functions see enabled components only. Reflect ties the fields to
 * scene files, with custom readers for colours, culling masks and texture names that throw on bad
 * input. Camera caches its matrices and shares them between drawing and the conversions from and
 * to screen points.
 */
#include "engine/render/render_components.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/component_registry.h"
#include "engine/core/field_visitor.h"
#include "engine/core/game_object.h"

namespace bw {

namespace {

// The order is arbitrary, since removal moves the last entry into the gap. Each renderer's
// listSlot is its index here.
std::vector<MeshRenderer*>& Renderers() {
    static std::vector<MeshRenderer*> renderers;
    return renderers;
}

// Kept in the order of enabling, which Camera::Main and the draw order of equal depths rely on.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}

std::vector<Light*>& Lights() {
    static std::vector<Light*> lights;
    return lights;
}

// Erases without reordering the rest, which the camera and light lists need. An item that is not
// listed is ignored.
template <class T>
void Forget(std::vector<T*>& list, T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found != list.end()) {
        list.erase(found);
    }
}

// A culling mask in scene files: a list of layer names, "Everything" for every layer.
void CullingMaskField(FieldVisitor& visitor, const char* name, uint32_t& mask) {
    visitor.Custom(
        name,
        [&](nlohmann::json& out) {
            out = nlohmann::json::array();
            if (mask == kEverythingMask) {
                out.push_back("Everything");
                return;
            }
            for (int layer = 0; layer < 32; ++layer) {
                // A layer without a name cannot be written as one, so its bit is left out.
                if ((mask & LayerMask(layer)) != 0 && !LayerName(layer).empty()) {
                    out.push_back(std::string(LayerName(layer)));
                }
            }
        },
        [&](const nlohmann::json& in) {
            const std::string expected = "a list of layer names (" + LayerNames() + ", Everything)";
            if (!in.is_array()) {
                throw FieldError::Expected(expected, in);
            }
            // Collected in a local, so a bad entry throws and leaves the mask as it was. An empty
            // list is valid and gives 0, no layer at all.
            uint32_t read = 0;
            for (const nlohmann::json& item : in) {
                if (!item.is_string()) {
                    throw FieldError::Expected(expected, in);
                }
                const std::string layerName = item.get<std::string>();
                if (layerName == "Everything") {
                    // Sets all bits; names before or after it in the list make no difference,
                    // though they must still be valid.
                    read = kEverythingMask;
                } else if (std::optional<int> layer = LayerFromName(layerName)) {
                    read |= LayerMask(*layer);
                } else {
                    throw FieldError::Expected(expected, item);
                }
            }
            mask = read;
        });
}

// Indexed by the value of the mesh kind, so the order must follow that enum. The assertion below
// catches a missing name but not two swapped ones.
constexpr const char* kMeshNames[] = {"box", "plane", "cylinder", "sphere", "capsule", "cone", "wedge"};
static_assert(std::size(kMeshNames) == kMeshKindCount);

}  // namespace

// Colours in scene files: "#RRGGBB", "#RRGGBBAA" or [r, g, b] / [r, g, b, a] in 0..1.
void ColorField(FieldVisitor& visitor, const char* name, glm::vec4& color) {
    visitor.Custom(
        name,
        [&](nlohmann::json& out) { out = {color.r, color.g, color.b, color.a}; },
        [&](const nlohmann::json& in) {
            if (in.is_string()) {
                const std::string text = in.get<std::string>();
                unsigned int value = 0;
                int used = 0;
                // %n stores how many characters the number used, and it has to be everything after
                // the '#'. "#12345G" stops after 5 of 6 and is rejected.
                const bool hex = (text.size() == 7 || text.size() == 9) && text[0] == '#' &&
                                 std::sscanf(text.c_str() + 1, "%x%n", &value, &used) == 1 &&
                                 used == static_cast<int>(text.size()) - 1;
                if (!hex) {
                    throw FieldError::Expected("a colour \"#RRGGBB\" or \"#RRGGBBAA\"", in);
                }
                if (text.size() == 7) {
                    color = ColorFromRgb(value);
                } else {
                    // The lowest byte is alpha: "#FF000080" splits into rgb 0xFF0000 and 0x80 =
                    // 128, giving 128 / 255, about 0.5.
                    color = ColorFromRgb(value >> 8, static_cast<float>(value & 0xFF) / 255.0f);
                }
                return;
            }
            if (in.is_array() && (in.size() == 3 || in.size() == 4)) {
                // Starting from ones makes a three-number colour opaque. The numbers are taken as
                // they are, without clamping, and reach the field only after all have passed the
                // check.
                glm::vec4 read{1.0f};
                for (size_t i = 0; i < in.size(); ++i) {
                    if (!in[i].is_number()) {
                        throw FieldError::Expected("a colour [r, g, b] or [r, g, b, a] of numbers", in);
                    }
                    read[static_cast<int>(i)] = in[i].get<float>();
                }
                color = read;
                return;
            }
            throw FieldError::Expected("a colour \"#RRGGBB\" or [r, g, b, a]", in);
        });
}

// --- MeshRenderer ---------------------------------------------------------------------------

const std::vector<MeshRenderer*>& MeshRenderer::All() { return Renderers(); }

void MeshRenderer::Reflect(FieldVisitor& visitor) {
    visitor.FieldEnum("mesh", mesh, kMeshNames);
    visitor.Field("material", material);
    ColorField(visitor, "color", color);
    visitor.Custom(
        "texture", [&](nlohmann::json& out) { out = texture; },
        [&](const nlohmann::json& in) {
            if (!in.is_string() || !IsTextureName(in.get<std::string>())) {
                throw FieldError::Expected(
                    "a texture name: \"\", \"stripes\", \"lanes\", \"checker\", \"planks\" or \"grass\"", in);
            }
            texture = in.get<std::string>();
        });
    visitor.Field("textureOffset", textureOffset);
}

// The coin burst of every payout is a copy of renderers: the fields Reflect lists, in its order,
// by assignment. A mesh without a name or an unknown texture takes Reflect's path, which reports it.
bool MeshRenderer::CopyFieldsFrom(const Component& original) {
    const auto* from = dynamic_cast<const MeshRenderer*>(&original);
    // All checks come before the first assignment, so returning false leaves this renderer
    // unchanged. A field added to Reflect has to be added to the assignments below too, or copies
    // made this way will lack it.
    if (!from || static_cast<size_t>(from->mesh) >= std::size(kMeshNames) || !IsTextureName(from->texture)) {
        return false;
    }
    mesh = from->mesh;
    material = from->material;
    color = from->color;
    texture = from->texture;
    textureOffset = from->textureOffset;
    return true;
}

TextureKind MeshRenderer::Texture() const {
    // The name is looked up only when the string differs from the one last resolved, so code may
    // assign `texture` directly and the next call notices. Both cached members change together.
    if (texture != resolvedTextureName) {
        resolvedTextureName = texture;
        resolvedTexture = TextureKindFromName(texture);
    }
    return resolvedTexture;
}

void MeshRenderer::SetTextureOffset(int materialIndex, const glm::vec2& offset) {
    // There is a single offset, so any valid index sets it for the whole renderer; an index out of
    // range does nothing.
    if (materialIndex >= 0 && materialIndex < MaterialCount()) {
        textureOffset = offset;
    }
}

void MeshRenderer::OnEnable() {
    auto& renderers = Renderers();
    // Taken before the push, so it is the index this renderer is about to get.
    listSlot = static_cast<int>(renderers.size());
    renderers.push_back(this);
}

void MeshRenderer::OnDisable() {
    // Swap-remove: the last renderer takes this one's slot.
    auto& renderers = Renderers();
    // The slot is trusted only if it really points at this renderer. Otherwise, as when it was
    // never enabled and the slot is -1, a search by pointer removes it if present.
    if (listSlot < 0 || listSlot >= static_cast<int>(renderers.size()) || renderers[listSlot] != this) {
        Forget(renderers, this);
        listSlot = -1;
        return;
    }
    MeshRenderer* last = renderers.back();
    // With slots 0, 1, 2 and this renderer at 0, the one from slot 2 moves to 0 and the list
    // shrinks to two. When this renderer is itself the last, it is written over itself, which is
    // why listSlot must be set to -1 after these steps and not before.
    renderers[listSlot] = last;
    last->listSlot = listSlot;
    renderers.pop_back();
    listSlot = -1;
}

void GatherRenderInstances(std::vector<RenderInstance>& instances) {
    instances.clear();
    // Takes a snapshot by value: changes to a renderer after this show up only at the next gather.
    // Every listed renderer must have a game object, as it is used without a check.
    for (const MeshRenderer* renderer : Renderers()) {
        RenderInstance instance;
        instance.mesh = renderer->mesh;
        instance.material = renderer->material;
        instance.model = renderer->gameObject()->LocalToWorld();
        instance.color = renderer->color;
        instance.texture = renderer->Texture();
        instance.textureOffset = renderer->textureOffset;
        instance.layer = renderer->gameObject()->layer;
        instances.push_back(instance);
    }
}

// --- Camera ---------------------------------------------------------------------------------

Camera* Camera::Main() {
    for (Camera* camera : Cameras()) {
        // The first enabled camera that draws to no texture wins, whatever its depth. Null when
        // there is none.
        if (!camera->targetTexture) return camera;
    }
    return nullptr;
}

void Camera::Reflect(FieldVisitor& visitor) {
    visitor.Field("orthographic", orthographic);
    visitor.Field("orthographicSize", orthographicSize);
    visitor.Field("fieldOfView", fieldOfView);
    visitor.Field("nearClip", nearClip);
    visitor.Field("farClip", farClip);
    ColorField(visitor, "clearColor", clearColor);
    visitor.Field("clear", clear);
    CullingMaskField(visitor, "cullingMask", cullingMask);
    visitor.Field("depth", depth);
    visitor.Field("sky", sky);
    ColorField(visitor, "skyHorizonColor", skyHorizonColor);
    ColorField(visitor, "skyZenithColor", skyZenithColor);
    visitor.Field("fogStart", fogStart);
    visitor.Field("fogEnd", fogEnd);
    visitor.Field("fogAmount", fogAmount);
}

void Camera::AllInDrawOrder(std::vector<Camera*>& cameras) {
    // Sorts a copy, so the shared list keeps its enabling order, and the stable sort lets cameras
    // of equal depth draw in that order.
    cameras = Cameras();
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
}

void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { Forget(Cameras(), this); }

const RenderCamera& Camera::Matrices(float aspect, glm::vec3* eyeOut, glm::vec3* forwardOut) const {
    const GameObject& object = *gameObject();
    const glm::vec3 eye = object.Position();
    const glm::quat rotation = object.Rotation();
    // An object looks along its own +Z, although the view matrix built from this looks down -Z.
    const glm::vec3 forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 target = eye + forward;
    const glm::vec3 up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    // Holds every input of the two matrix builders. A new lens setting has to join this key, or
    // changing it would keep returning the old matrices.
    const LensKey lens{{eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z, aspect,
                        orthographic ? 1.0f : 0.0f, orthographicSize, fieldOfView, nearClip, farClip}};
    // Compared byte by byte, so any change in the pose, aspect or lens rebuilds. Only one result
    // is kept: the returned reference shows new matrices after a call with another aspect, so copy
    // it if it must last.
    if (!lensCached || std::memcmp(&cachedLens, &lens, sizeof(lens)) != 0) {
        cachedMatrices = orthographic
            ? RenderCamera::Orthographic(orthographicSize, aspect, nearClip, farClip, eye, target, up)
            : RenderCamera::Perspective(fieldOfView, aspect, nearClip, farClip, eye, target, up);
        cachedLens = lens;
        lensCached = true;
    }
    if (eyeOut) *eyeOut = eye;
    if (forwardOut) *forwardOut = forward;
    return cachedMatrices;
}

RenderCamera Camera::ToRenderCamera(float aspect) const {
    // A copy, so the clear, sky and fog values set below never enter the cache and are read fresh
    // at each call.
    RenderCamera camera = Matrices(aspect, nullptr, nullptr);
    camera.clearColor = clearColor;
    camera.clear = clear;
    // The sky is drawn only by a camera that clears and draws to no texture.
    camera.drawSky = sky && clear && !targetTexture;
    camera.skyHorizon = skyHorizonColor;
    camera.skyZenith = skyZenithColor;
    camera.fogStart = fogStart;
    camera.fogEnd = fogEnd;
    camera.fogAmount = fogAmount;
    return camera;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen, glm::ivec2 screenSize) const {
    // A height of 0 counts as 1, which avoids a division by zero.
    const float aspect = static_cast<float>(screenSize.x) / static_cast<float>(std::max(screenSize.y, 1));
    const RenderCamera camera = ToRenderCamera(aspect);
    const glm::vec4 viewport{0.0f, 0.0f, static_cast<float>(screenSize.x), static_cast<float>(screenSize.y)};
    // The depth is a distance along the view axis; find the window depth that lies there.
    const glm::vec3 eye = gameObject()->Position();
    const glm::vec3 onAxis = eye + gameObject()->Forward() * screen.z;
    // Window depth is not linear in distance under perspective. All points at one distance along
    // the view axis share one window depth, so projecting the point on the axis gives the value
    // that unProject needs for any x and y.
    const glm::vec3 projected = glm::project(onAxis, camera.view, camera.projection, viewport);
    return glm::unProject(glm::vec3(screen.x, screen.y, projected.z), camera.view, camera.projection, viewport);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::ivec2 screenSize) const {
    const float aspect = static_cast<float>(screenSize.x) / static_cast<float>(std::max(screenSize.y, 1));
    glm::vec3 eye;
    glm::vec3 forward;
    const RenderCamera& camera = Matrices(aspect, &eye, &forward);
    const glm::vec4 viewport{0.0f, 0.0f, static_cast<float>(screenSize.x), static_cast<float>(screenSize.y)};
    glm::vec3 screen = glm::project(world, camera.view, camera.projection, viewport);
    // Replaces the window depth with the distance along the view axis, the same z that
    // ScreenToWorldPoint takes, so a point can go there and back. For a camera at the origin
    // facing +Z, world (1, 2, 5) gets z = 5; a negative z means the point is behind the camera.
    screen.z = glm::dot(world - eye, forward);
    return screen;
}

// --- Light ----------------------------------------------------------------------------------

Light* Light::Main() {
    auto& lights = Lights();
    // The light enabled longest ago wins. When it is disabled, the next in line takes over,
    // because Forget keeps the order.
    return lights.empty() ? nullptr : lights.front();
}

void Light::Reflect(FieldVisitor& visitor) {
    visitor.Field("color", color);
    visitor.Field("intensity", intensity);
    visitor.Field("ambient", ambient);
}

void Light::OnEnable() { Lights().push_back(this); }
void Light::OnDisable() { Forget(Lights(), this); }

DirectionalLight Light::ToDirectionalLight() const {
    DirectionalLight light;
    // The light shines along its object's forward axis, read at the time of the call; the object's
    // position plays no part.
    light.direction = gameObject()->Forward();
    light.color = color;
    light.intensity = intensity;
    light.ambient = ambient;
    return light;
}

void RegisterRenderComponents() {
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Light>("Light");
}

}  // namespace bw
