#pragma once
// The block table: for each of the 256 block ids, how the mesher draws it.
// The game's script sends it as a JSON world description; the last table
// that parsed is kept in a thread-local slot of the main thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace qz {

// Block flag bits.
inline constexpr uint32_t vox_opaque = 1;       // hides neighbours' faces, stops light, darkens corners
inline constexpr uint32_t vox_translucent = 2;  // no faces between two cells of the same block
inline constexpr uint32_t vox_cross = 4;        // two diagonal quads with the side tile
inline constexpr uint32_t vox_emitter = 8;      // a light source of level 7
inline constexpr uint32_t vox_hidden = 16;      // never drawn

// A box within the cell, corners (x0, y0, z0) and (x1, y1, z1), 0 to 1.
struct VoxBox {
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
};

// Atlas tile slots of a block.
enum VoxTile : uint8_t { tile_top = 0, tile_side = 1, tile_bottom = 2 };

struct VoxTables {
    std::array<std::vector<VoxBox>, 256> boxes{};  // empty: a full cube
    std::array<uint32_t, 256> flags{};
    std::array<std::array<uint32_t, 3>, 256> tiles{};  // top, sides, bottom
    double cols = 16;  // tiles per atlas row
    double rows = 16;  // tile rows in the atlas
    uint8_t water = 19;

    bool has(uint8_t block, uint32_t flag) const { return (flags[block] & flag) != 0; }
};

// The table a description gives, or an error when the text is not one JSON
// value (white space may follow it). A description that is JSON but not an
// object, or whose keys have other types, gives the defaults.
Result<VoxTables> parse_vox_tables(std::string_view text);

// Replaces the stored table whole.
void store_vox_tables(VoxTables tables);

// The stored table, or null before the first successful description.
const VoxTables* stored_vox_tables();

}  // namespace qz
