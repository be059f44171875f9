#pragma once
// Procedural unit meshes with normals. Every mesh is centred on the origin and fits the unit
// cube, so an instance's model matrix alone places and sizes it. Triangles wind
// counter-clockwise seen from outside (the side the normal points to).

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace bw {

enum class MeshKind {
    Box,       // 1×1×1 cube, faces flat-shaded
    Plane,     // 1×1 square in x/z at y = 0, facing +y (one-sided: ground, water)
    Cylinder,  // radius 0.5, height 1 along y (pillars, pipes)
    Sphere,    // radius 0.5 (heads, wheels' hubs, treetops)
    Capsule,   // radius 0.5, height 1 along y with round ends (bodies, limbs)
    Cone,      // base radius 0.5 at y = -0.5, tip at y = 0.5 (hats, trees, buoys)
    Wedge,     // a box cut along its diagonal: full height at -z, zero at +z (ramps, cabs)
};

inline constexpr int kMeshKindCount = 7;

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangle list
};

MeshData BuildMesh(MeshKind kind);

const char* MeshKindName(MeshKind kind);

}  // namespace bw
