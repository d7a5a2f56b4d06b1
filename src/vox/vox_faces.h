#pragma once
// The six cube faces as the mesher draws them: direction, corners in vertex
// order, shade, atlas tile and texture axes, and the two axes along which a
// corner's ambient occlusion looks.

#include <array>
#include <cstdint>

#include "vox/vox_tables.h"

namespace qz {

enum VoxAxis : uint8_t { axis_x = 0, axis_y = 1, axis_z = 2 };

struct VoxFace {
    std::array<int8_t, 3> direction;
    std::array<std::array<uint8_t, 3>, 4> corners;  // (x, y, z) offsets in the cell
    double shade;
    VoxTile tile;
    VoxAxis u;
    VoxAxis v;
    VoxAxis occlusion_first;
    VoxAxis occlusion_second;
    bool side;  // one of the four vertical faces
};

enum VoxFaceIndex : uint8_t { face_top, face_bottom, face_east, face_west, face_south, face_north };

inline constexpr std::array<VoxFace, 6> vox_faces{{
    {{0, 1, 0}, {{{0, 1, 1}, {1, 1, 1}, {1, 1, 0}, {0, 1, 0}}}, 1.0, tile_top, axis_x, axis_z, axis_x, axis_z, false},
    {{0, -1, 0}, {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}}, 0.45, tile_bottom, axis_x, axis_z, axis_x, axis_z, false},
    {{1, 0, 0}, {{{1, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}}, 0.72, tile_side, axis_z, axis_y, axis_y, axis_z, true},
    {{-1, 0, 0}, {{{0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}}}, 0.72, tile_side, axis_z, axis_y, axis_y, axis_z, true},
    {{0, 0, 1}, {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}}, 0.85, tile_side, axis_x, axis_y, axis_x, axis_y, true},
    {{0, 0, -1}, {{{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}}}, 0.6, tile_side, axis_x, axis_y, axis_x, axis_y, true},
}};

// Corner brightness by ambient-occlusion level 0 to 3.
inline constexpr std::array<double, 4> vox_occlusion_factors{0.42, 0.62, 0.8, 1.0};

// Light level of an emitter; light drops by one per step.
inline constexpr uint8_t vox_full_light = 7;

// Level a water cell shows when nothing else says.
inline constexpr float vox_default_water_level = 0.88f;

}  // namespace qz
