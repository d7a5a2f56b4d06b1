/*
 * Turns the world description's JSON text into a VoxTables and keeps one parsed table per thread.
 * parse_vox_tables walks the root object's keys in text order, and each "blocks" entry goes
 * through apply_block_entry, which reads it with the small helpers above it. Those helpers turn a
 * wrong type or a missing element into a default instead of an error, so only text that is not
 * JSON fails. store_vox_tables and stored_vox_tables share the thread-local slot, and BlockFinder
 * builds its lookup set from a finished table.
 */
#include "vox/vox_tables.h"

#include <simdjson.h>

#include <memory>
#include <string>

#include "base/json_read.h"

namespace qz {
namespace {

namespace dom = simdjson::dom;

// Each thread has its own slot, so a table stored on one thread is not seen by stored_vox_tables
// on another.
thread_local std::unique_ptr<VoxTables> VOX_TABLES;

// A JSON integer literal that is not negative (19.0 and 1e2 are not).
std::optional<uint64_t> non_negative_integer(dom::element value) {
    uint64_t number = 0;
    // get_uint64 fails for negative numbers and for any literal parsed as a double, so 19.0 and
    // 1e2 give nullopt.
    if (value.get_uint64().get(number) != simdjson::SUCCESS) return std::nullopt;
    return number;
}

double number_or(std::optional<dom::element> value, double fallback) {
    double number = 0;
    // get_double also accepts integer literals, so 16 and 16.0 both give 16.0; a missing element
    // or a non-number gives the fallback.
    if (!value || value->get_double().get(number) != simdjson::SUCCESS) return fallback;
    return number;
}

uint32_t low_32_bits(std::optional<dom::element> value) {
    if (!value) return 0;
    // Keeps only the low 32 bits, so 4294967297 becomes 1; a non-integer or a missing element
    // gives 0.
    return static_cast<uint32_t>(non_negative_integer(*value).value_or(0));
}

// The first `count` elements of an array; missing ones stay empty, and a
// value that is not an array has only missing elements.
template <size_t count>
std::array<std::optional<dom::element>, count> leading_elements(dom::element value) {
    std::array<std::optional<dom::element>, count> elements{};
    dom::array items;
    if (value.get_array().get(items) != simdjson::SUCCESS) return elements;
    size_t index = 0;
    for (dom::element item : items) {
        // Elements past `count` are ignored, so a longer array is not an error.
        if (index == count) break;
        elements[index++] = item;
    }
    return elements;
}

VoxBox parse_box(dom::element value) {
    // Missing or non-numeric coordinates read as 0, so [0,0,0,1,1] gives a box whose z1 is 0.
    const auto n = leading_elements<6>(value);
    return VoxBox{number_or(n[0], 0), number_or(n[1], 0), number_or(n[2], 0),
                  number_or(n[3], 0), number_or(n[4], 0), number_or(n[5], 0)};
}

// One entry [id, flags, top tile, side tile, bottom tile, boxes].
void apply_block_entry(dom::element entry, VoxTables& tables) {
    const auto e = leading_elements<6>(entry);
    uint8_t id = 0;
    if (e[0]) {
        if (const auto number = non_negative_integer(*e[0])) {
            // An id above 255 drops the whole entry. A missing or non-integer id is not dropped:
            // it stays 0, so the entry writes block 0.
            if (*number > 255) return;
            id = static_cast<uint8_t>(*number);
        }
    }
    // A later entry with the same id overwrites flags and tiles. Its boxes change only when
    // element 5 is an array.
    tables.flags[id] = low_32_bits(e[1]);
    tables.tiles[id] = {low_32_bits(e[2]), low_32_bits(e[3]), low_32_bits(e[4])};
    dom::array boxes;
    if (e[5] && e[5]->get_array().get(boxes) == simdjson::SUCCESS) {
        std::vector<VoxBox> list;
        for (dom::element box : boxes) list.push_back(parse_box(box));
        tables.boxes[id] = std::move(list);
    }
}

}  // namespace

Result<VoxTables> parse_vox_tables(std::string_view text) {
    dom::parser parser;
    dom::element root;
    if (const auto failure = parse_script_json(parser, text, root)) {
        return error(std::string("описание мира не JSON: ") + simdjson::error_message(failure));
    }
    VoxTables tables;
    dom::object object;
    // JSON that is not an object gives the default table rather than an error.
    if (root.get_object().get(object) != simdjson::SUCCESS) return tables;

    // Keys are applied in text order, so a repeated key takes its last value.
    for (const auto field : object) {
        if (field.key == "cols") {
            tables.cols = number_or(field.value, 16);
        } else if (field.key == "rows") {
            tables.rows = number_or(field.value, 16);
        } else if (field.key == "water") {
            // A non-integer gives 19; a larger integer keeps its low byte, so 300 becomes 44.
            tables.water = static_cast<uint8_t>(non_negative_integer(field.value).value_or(19) & 0xff);
        } else if (field.key == "blocks") {
            // Clearing all three arrays first makes a repeated "blocks" key replace the earlier
            // list instead of merging into it. A value that is not an array leaves them cleared.
            tables.flags = {};
            tables.tiles = {};
            tables.boxes = {};
            dom::array entries;
            if (field.value.get_array().get(entries) != simdjson::SUCCESS) continue;
            for (dom::element entry : entries) apply_block_entry(entry, tables);
        }
    }
    return tables;
}

void store_vox_tables(VoxTables tables) {
    VOX_TABLES = std::make_unique<VoxTables>(std::move(tables));
}

const VoxTables* stored_vox_tables() { return VOX_TABLES.get(); }

BlockFinder::BlockFinder(const VoxTables& tables, uint32_t flag) {
    for (size_t block = 0; block < members_.size(); ++block) {
        if (!tables.has(static_cast<uint8_t>(block), flag)) continue;
        members_[block] = true;
        // Only the first max_word_tests members get a pattern, while count_ counts them all. scan
        // skips its word test once count_ exceeds the limit, so the missing patterns are never
        // read. The pattern repeats the block id in every byte: block 19 fills all eight bytes
        // with 19.
        if (count_ < max_word_tests) patterns_[count_] = ones * block;
        ++count_;
    }
}

}  // namespace qz
