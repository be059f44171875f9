#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

namespace bw {

namespace {

// Segments of the round shapes, by detail level.
struct Roundness {
    int cylinderSides;
    int roundSides;      // around the axis of spheres, capsules and cones
    int sphereStacks;    // pole to pole
    int capsuleEndRings; // rim to pole of each round end
};
constexpr Roundness kFull{24, 16, 12, 4};
constexpr Roundness kLow{10, 10, 6, 2};
constexpr Roundness kTiny{6, 6, 4, 1};
constexpr Roundness kSpeck{6, 6, 2, 1};

// Appends a quad a-b-c-d (counter-clockwise seen from the side `normal` points to).
void AddQuad(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
    auto first = static_cast<uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({a, normal});
    mesh.vertices.push_back({b, normal});
    mesh.vertices.push_back({c, normal});
    mesh.vertices.push_back({d, normal});
    for (int offset : {0, 1, 2, 0, 2, 3}) {
        mesh.indices.push_back(static_cast<uint16_t>(first + offset));
    }
}

MeshData BuildBox() {
    MeshData mesh;
    const float h = 0.5f;
    // +x, -x, +y, -y, +z, -z
    AddQuad(mesh, {h, -h, h}, {h, -h, -h}, {h, h, -h}, {h, h, h}, {1, 0, 0});
    AddQuad(mesh, {-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-1, 0, 0});
    AddQuad(mesh, {-h, h, h}, {h, h, h}, {h, h, -h}, {-h, h, -h}, {0, 1, 0});
    AddQuad(mesh, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    AddQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}, {0, 0, 1});
    AddQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    return mesh;
}

MeshData BuildPlane() {
    MeshData mesh;
    const float h = 0.5f;
    AddQuad(mesh, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {-h, 0, -h}, {0, 1, 0});
    return mesh;
}

MeshData BuildCylinder(const Roundness& roundness) {
    const int sides = roundness.cylinderSides;
    MeshData mesh;
    const float r = 0.5f;
    const float h = 0.5f;
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(sides);

    // The side: one quad per step, smooth normals.
    for (int i = 0; i <= sides; ++i) {
        float angle = step * static_cast<float>(i);
        glm::vec3 normal(std::cos(angle), 0, -std::sin(angle));
        mesh.vertices.push_back({glm::vec3(normal.x * r, -h, normal.z * r), normal});
        mesh.vertices.push_back({glm::vec3(normal.x * r, h, normal.z * r), normal});
    }
    for (int i = 0; i < sides; ++i) {
        auto bottom = static_cast<uint16_t>(i * 2);
        auto top = static_cast<uint16_t>(bottom + 1);
        auto nextBottom = static_cast<uint16_t>(bottom + 2);
        auto nextTop = static_cast<uint16_t>(bottom + 3);
        for (uint16_t index : {bottom, nextBottom, nextTop, bottom, nextTop, top}) {
            mesh.indices.push_back(index);
        }
    }

    // The caps: a fan around a centre vertex each.
    for (float y : {h, -h}) {
        glm::vec3 normal(0, y > 0 ? 1.0f : -1.0f, 0);
        auto centre = static_cast<uint16_t>(mesh.vertices.size());
        mesh.vertices.push_back({glm::vec3(0, y, 0), normal});
        for (int i = 0; i < sides; ++i) {
            float angle = step * static_cast<float>(i);
            mesh.vertices.push_back({glm::vec3(std::cos(angle) * r, y, -std::sin(angle) * r), normal});
        }
        for (int i = 0; i < sides; ++i) {
            auto a = static_cast<uint16_t>(centre + 1 + i);
            auto b = static_cast<uint16_t>(centre + 1 + (i + 1) % sides);
            // Angles grow counter-clockwise seen from +y, so the top fan runs a->b, the bottom b->a.
            mesh.indices.push_back(centre);
            mesh.indices.push_back(y > 0 ? a : b);
            mesh.indices.push_back(y > 0 ? b : a);
        }
    }
    return mesh;
}


// One point of a profile turned about the y axis: its distance from the axis, its height and
// its outward normal in the (radius, y) plane.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadial;
    float normalY;
};

// A surface of revolution: the profile (from bottom to top) swept once around y with smooth
// normals. Rings of radius 0 (poles, tips) get no zero-area triangles.
void AddLathe(MeshData& mesh, const std::vector<ProfilePoint>& profile, int sides) {
    const auto first = static_cast<uint16_t>(mesh.vertices.size());
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(sides);
    for (const ProfilePoint& point : profile) {
        const glm::vec2 normal2 = glm::normalize(glm::vec2(point.normalRadial, point.normalY));
        for (int i = 0; i <= sides; ++i) {
            const float angle = step * static_cast<float>(i);
            const float c = std::cos(angle);
            const float s = -std::sin(angle);
            mesh.vertices.push_back({glm::vec3(point.radius * c, point.y, point.radius * s),
                                     glm::vec3(normal2.x * c, normal2.y, normal2.x * s)});
        }
    }
    const int ringSize = sides + 1;
    for (size_t ring = 0; ring + 1 < profile.size(); ++ring) {
        const bool lowerIsPoint = profile[ring].radius <= 0.0f;
        const bool upperIsPoint = profile[ring + 1].radius <= 0.0f;
        for (int i = 0; i < sides; ++i) {
            const auto a = static_cast<uint16_t>(first + ring * ringSize + i);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto d = static_cast<uint16_t>(a + ringSize);
            const auto c = static_cast<uint16_t>(d + 1);
            if (!lowerIsPoint) {
                for (uint16_t index : {a, b, c}) mesh.indices.push_back(index);
            }
            if (!upperIsPoint) {
                for (uint16_t index : {a, c, d}) mesh.indices.push_back(index);
            }
        }
    }
}

// A flat disc of radius 0.5 at height y facing up (+1) or down (-1).
void AddDisc(MeshData& mesh, float y, float facing, int sides) {
    const glm::vec3 normal(0, facing, 0);
    const float step = 2.0f * static_cast<float>(M_PI) / static_cast<float>(sides);
    const auto centre = static_cast<uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({glm::vec3(0, y, 0), normal});
    for (int i = 0; i < sides; ++i) {
        const float angle = step * static_cast<float>(i);
        mesh.vertices.push_back({glm::vec3(std::cos(angle) * 0.5f, y, -std::sin(angle) * 0.5f), normal});
    }
    for (int i = 0; i < sides; ++i) {
        const auto a = static_cast<uint16_t>(centre + 1 + i);
        const auto b = static_cast<uint16_t>(centre + 1 + (i + 1) % sides);
        // Angles grow counter-clockwise seen from +y.
        mesh.indices.push_back(centre);
        mesh.indices.push_back(facing > 0 ? a : b);
        mesh.indices.push_back(facing > 0 ? b : a);
    }
}

MeshData BuildSphere(const Roundness& roundness) {
    const int stacks = roundness.sphereStacks;
    MeshData mesh;
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= stacks; ++i) {
        const float latitude = static_cast<float>(M_PI) * (static_cast<float>(i) / static_cast<float>(stacks) - 0.5f);
        const float c = i == 0 || i == stacks ? 0.0f : std::cos(latitude);
        const float s = std::sin(latitude);
        profile.push_back({0.5f * c, 0.5f * s, c, s});
    }
    AddLathe(mesh, profile, roundness.roundSides);
    return mesh;
}

MeshData BuildCapsule(const Roundness& roundness) {
    const int endRings = roundness.capsuleEndRings;
    // Round ends of a quarter of the height each (half-ellipsoids 0.5 across, 0.25 high), so
    // the straight middle is half the height and a thin tall scale reads as a limb.
    constexpr float kEndHeight = 0.25f;
    constexpr float kRadius = 0.5f;
    MeshData mesh;
    std::vector<ProfilePoint> profile;
    for (float centreY : {-0.5f + kEndHeight, 0.5f - kEndHeight}) {
        const bool bottom = centreY < 0.0f;
        for (int i = 0; i <= endRings; ++i) {
            // Bottom end: from the pole (-90°) to the rim (0°); top end: from the rim to the pole.
            const float t = static_cast<float>(i) / static_cast<float>(endRings);
            const float latitude = static_cast<float>(M_PI) * 0.5f * (bottom ? t - 1.0f : t);
            const bool pole = (bottom && i == 0) || (!bottom && i == endRings);
            const float c = pole ? 0.0f : std::cos(latitude);
            const float s = std::sin(latitude);
            // The normal of an ellipse (a cos, b sin) is along (b cos, a sin).
            profile.push_back({kRadius * c, centreY + kEndHeight * s, kEndHeight * c, kRadius * s});
        }
    }
    AddLathe(mesh, profile, roundness.roundSides);
    return mesh;
}

MeshData BuildCone(const Roundness& roundness) {
    MeshData mesh;
    // The side rises 1 while it comes in 0.5: its outward normal is along (1, 0.5).
    AddLathe(mesh, {{0.5f, -0.5f, 1.0f, 0.5f}, {0.0f, 0.5f, 1.0f, 0.5f}}, roundness.roundSides);
    AddDisc(mesh, -0.5f, -1.0f, roundness.roundSides);
    return mesh;
}

MeshData BuildWedge() {
    MeshData mesh;
    const float h = 0.5f;
    const glm::vec3 slope = glm::normalize(glm::vec3(0, 1, 1));
    // Bottom, back (-z, full height), the slope from the back's top edge down to the front's
    // bottom edge, and the two triangular sides.
    AddQuad(mesh, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h}, {0, -1, 0});
    AddQuad(mesh, {h, -h, -h}, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {0, 0, -1});
    AddQuad(mesh, {-h, -h, h}, {h, -h, h}, {h, h, -h}, {-h, h, -h}, slope);
    auto triangle = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal) {
        const auto first = static_cast<uint16_t>(mesh.vertices.size());
        for (const glm::vec3& corner : {a, b, c}) mesh.vertices.push_back({corner, normal});
        for (int offset : {0, 1, 2}) mesh.indices.push_back(static_cast<uint16_t>(first + offset));
    };
    triangle({h, -h, h}, {h, -h, -h}, {h, h, -h}, {1, 0, 0});
    triangle({-h, -h, -h}, {-h, -h, h}, {-h, h, -h}, {-1, 0, 0});
    return mesh;
}

}  // namespace

MeshData BuildMesh(MeshKind kind, MeshDetail detail) {
    const Roundness& roundness = detail == MeshDetail::Full  ? kFull
                                 : detail == MeshDetail::Low ? kLow
                                 : detail == MeshDetail::Tiny ? kTiny
                                                              : kSpeck;
    switch (kind) {
        case MeshKind::Box: return BuildBox();
        case MeshKind::Plane: return BuildPlane();
        case MeshKind::Cylinder: return BuildCylinder(roundness);
        case MeshKind::Sphere: return BuildSphere(roundness);
        case MeshKind::Capsule: return BuildCapsule(roundness);
        case MeshKind::Cone: return BuildCone(roundness);
        case MeshKind::Wedge: return BuildWedge();
    }
    return BuildBox();
}

MeshData BuildPlaneGrid(int cells) {
    cells = std::clamp(cells, 1, 254);
    MeshData mesh;
    const glm::vec3 up(0, 1, 0);
    for (int row = 0; row <= cells; ++row) {
        for (int column = 0; column <= cells; ++column) {
            const float x = static_cast<float>(column) / static_cast<float>(cells) - 0.5f;
            const float z = 0.5f - static_cast<float>(row) / static_cast<float>(cells);
            mesh.vertices.push_back({glm::vec3(x, 0.0f, z), up});
        }
    }
    // Rows run from +z to -z and columns from -x to +x: a -> b -> c is counter-clockwise from above.
    const int stride = cells + 1;
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column) {
            const auto a = static_cast<uint16_t>(row * stride + column);
            const auto b = static_cast<uint16_t>(a + 1);
            const auto d = static_cast<uint16_t>(a + stride);
            const auto c = static_cast<uint16_t>(d + 1);
            for (uint16_t index : {a, b, c, a, c, d}) mesh.indices.push_back(index);
        }
    }
    return mesh;
}

bool HasDetailLevels(MeshKind kind) {
    return kind == MeshKind::Cylinder || kind == MeshKind::Sphere || kind == MeshKind::Capsule || kind == MeshKind::Cone;
}

const char* MeshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box: return "box";
        case MeshKind::Plane: return "plane";
        case MeshKind::Cylinder: return "cylinder";
        case MeshKind::Sphere: return "sphere";
        case MeshKind::Capsule: return "capsule";
        case MeshKind::Cone: return "cone";
        case MeshKind::Wedge: return "wedge";
    }
    return "box";
}

}  // namespace bw
