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
    Capsule,   // radius 0.5, height 1 along y; straight middle half, round end quarters (bodies, limbs)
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

// Round shapes come in levels of detail: Full for things large on screen, Low (about a
// quarter of the triangles) for small ones, Tiny (a tenth) for things a few pixels wide and
// Speck (a few triangles: one ring at the middle) for dots of a pixel or two. Flat shapes are
// the same at every level.
enum class MeshDetail { Full, Low, Tiny, Speck };
inline constexpr int kMeshDetailCount = 4;

MeshData BuildMesh(MeshKind kind, MeshDetail detail = MeshDetail::Full);
// Whether the lower levels of the shape have fewer triangles than the Full one.
bool HasDetailLevels(MeshKind kind);
// The Plane split into cells × cells squares, for surfaces whose light varies across them
// (water). cells is at most 254.
MeshData BuildPlaneGrid(int cells);

const char* MeshKindName(MeshKind kind);

}  // namespace bw
