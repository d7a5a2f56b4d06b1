#pragma once
// The block table: for each of the 256 block ids, how the mesher draws it.
// The game's script sends it as a JSON world description; the last table
// that parsed is kept in a thread-local slot of the main thread.

#include <array>
#include <cstdint>
#include <cstring>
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

// The cells of a set of blocks (those with a flag) along a row of cells,
// found quickly when the set is small: the row is read eight cells at a
// time, and only a word that may hold a block of the set is looked at cell
// by cell.
class BlockFinder {
public:
    BlockFinder(const VoxTables& tables, uint32_t flag);

    bool any() const { return count_ > 0; }
    bool contains(uint8_t block) const { return members_[block]; }

    // Calls found(i) for every i below count whose row[i] is in the set, in
    // order.
    template <class Found>
    void scan(const uint8_t* row, size_t count, Found found) const {
        size_t i = 0;
        if (count_ <= max_word_tests) {
            for (; i + 8 <= count; i += 8) {
                uint64_t word = 0;
                std::memcpy(&word, row + i, 8);
                if (!word_may_hold(word)) continue;
                for (size_t k = i; k < i + 8; ++k)
                    if (members_[row[k]]) found(k);
            }
        }
        for (; i < count; ++i)
            if (members_[row[i]]) found(i);
    }

private:
    static constexpr size_t max_word_tests = 4;
    static constexpr uint64_t ones = 0x0101010101010101u;
    static constexpr uint64_t highs = 0x8080808080808080u;

    // Whether some byte of the word may be one of the set's blocks: the
    // classic test for a zero byte, after the block's pattern is taken out.
    bool word_may_hold(uint64_t word) const {
        for (size_t k = 0; k < count_; ++k) {
            const uint64_t x = word ^ patterns_[k];
            if (((x - ones) & ~x & highs) != 0) return true;
        }
        return false;
    }

    std::array<bool, 256> members_{};
    std::array<uint64_t, max_word_tests> patterns_{};
    size_t count_ = 0;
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
