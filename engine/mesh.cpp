/*
 * Builds vertex and index lists for unit shapes on the CPU. BuildMesh picks a builder by kind; the
 * box and the plane are put together from AddQuad, while the cylinder writes its side and its two
 * caps directly. Vertices are shared only where the normal is the same, so flat faces and caps
 * keep hard edges and the cylinder's side shades smoothly.
 */
#include "engine/mesh.h"

#include <cmath>

#include <glm/geometric.hpp>

namespace bw {

namespace {

constexpr int kCylinderSides = 24;

// Appends a quad a-b-c-d (counter-clockwise seen from the side `normal` points to).
void AddQuad(MeshData& mesh, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal) {
    // Indices are 16-bit, so a mesh built this way must stay within 65536 vertices.
    auto first = static_cast<uint16_t>(mesh.vertices.size());
    mesh.vertices.push_back({a, normal});
    mesh.vertices.push_back({b, normal});
    mesh.vertices.push_back({c, normal});
    mesh.vertices.push_back({d, normal});
    // Splits the quad along a-c into the triangles a-b-c and a-c-d, which both keep the winding of
    // the corners.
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

MeshData BuildCylinder() {
    MeshData mesh;
    const float r = 0.5f;
    const float h = 0.5f;
    const float step = 2.0f * static_cast<float>(M_PI) / kCylinderSides;

    // The side: one quad per step, smooth normals.
    for (int i = 0; i <= kCylinderSides; ++i) {
        float angle = step * static_cast<float>(i);
        // The negated sine makes the angle grow counter-clockwise seen from +y. The winding of the
        // side and of the caps depends on this direction.
        glm::vec3 normal(std::cos(angle), 0, -std::sin(angle));
        mesh.vertices.push_back({glm::vec3(normal.x * r, -h, normal.z * r), normal});
        mesh.vertices.push_back({glm::vec3(normal.x * r, h, normal.z * r), normal});
    }
    for (int i = 0; i < kCylinderSides; ++i) {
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
        // The caps get their own rim vertices, because the side's vertices at the same positions
        // carry outward normals and would round off the edge.
        mesh.vertices.push_back({glm::vec3(0, y, 0), normal});
        for (int i = 0; i < kCylinderSides; ++i) {
            float angle = step * static_cast<float>(i);
            mesh.vertices.push_back({glm::vec3(std::cos(angle) * r, y, -std::sin(angle) * r), normal});
        }
        for (int i = 0; i < kCylinderSides; ++i) {
            auto a = static_cast<uint16_t>(centre + 1 + i);
            // The rim has no repeated vertex, so the last triangle wraps: for i = 23, b is rim
            // vertex 0 again.
            auto b = static_cast<uint16_t>(centre + 1 + (i + 1) % kCylinderSides);
            // Angles grow counter-clockwise seen from +y, so the top fan runs a->b, the bottom b->a.
            mesh.indices.push_back(centre);
            mesh.indices.push_back(y > 0 ? a : b);
            mesh.indices.push_back(y > 0 ? b : a);
        }
    }
    return mesh;
}

}  // namespace

MeshData BuildMesh(MeshKind kind) {
    switch (kind) {
        case MeshKind::Box: return BuildBox();
        case MeshKind::Plane: return BuildPlane();
        case MeshKind::Cylinder: return BuildCylinder();
        default: break;  // the other shapes are boxes until they are built
    }
    return BuildBox();
}

// Names the kind that was asked for, even where BuildMesh falls back to a box. A value outside the
// enum gives "box", matching that fallback.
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
