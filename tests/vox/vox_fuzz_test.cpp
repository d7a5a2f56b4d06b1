// Randomized calls of the voxel natives and the mesher with random worlds,
// descriptions and overrides, from a fixed list of seeds: the same inputs
// on every run, however loaded the machine. It
// runs in the normal suite; for memory and undefined-behaviour checking,
// configure with -DQZ_SANITIZE=ON (AddressSanitizer and UBSan; while the
// tree links V8, whose classes carry no type info, also
// -DCMAKE_CXX_FLAGS=-fno-sanitize=vptr) and run
//   UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 test_vox --gtest_filter='VoxFuzz.*'
// so that any report fails the run. VOX_FUZZ_SEEDS (default 300) runs more.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vox/vox_natives.h"
#include "vox_test_world.h"

namespace qz {
namespace {

using Random = std::mt19937_64;

// A zero n answers 0 instead of taking a remainder by zero, so an empty range such as
// below(random, count + 1) with count 0 is fine.
uint64_t below(Random& random, uint64_t n) { return n == 0 ? 0 : random() % n; }
// Holds for that share of draws: with 30, the draws 0 to 29 out of 0 to 99 give true.
bool chance(Random& random, int percent) { return below(random, 100) < static_cast<uint64_t>(percent); }

// N comes from the array's type, so the lists below need no separate count.
template <class T, size_t N>
const T& one_of(Random& random, const T (&items)[N]) {
    return items[below(random, N)];
}

// Appends an item to a JSON list, with a comma after the first.
void append_item(std::string& list, uint64_t index, const std::string& item) {
    if (index) list += ',';
    list += item;
}

std::string json_number(Random& random) {
    // Half the numbers come from this list of edge values. The other half are integers:
    // below(random, 40) gives 0 to 39, and minus 4 that becomes -4 to 35.
    static const char* const special[] = {"0",   "1",          "-1",   "2",          "16",  "4.5",  "0.5", "1e300",
                                          "-1e-300", "255", "256", "300", "4294967297", "-0", "18446744073709551615",
                                          "9007199254740993", "1e2", "0.01"};
    if (chance(random, 50)) return one_of(random, special);
    return std::to_string(static_cast<int64_t>(below(random, 40)) - 4);
}

std::string json_box_number(Random& random) {
    // Box coordinates: some within 0 to 1, some outside it, huge magnitudes, a string and null.
    static const char* const values[] = {"0", "1", "0.25", "0.5", "0.75", "-0.5", "1.5", "1e30", "-1e300", "\"a\"", "null"};
    return one_of(random, values);
}

std::string json_flags(Random& random) {
    static const char* const values[] = {"0", "1", "2", "3", "4", "8", "9", "10", "12", "16", "17", "6", "-1", "4294967295", "1.5"};
    return one_of(random, values);
}

std::string json_scalar(Random& random) {
    static const char* const values[] = {"null", "true", "\"5\"", "{}", "[]", "\"x\""};
    // 60 percent numbers; the rest are null, true, strings or an empty object or list, used where
    // the callers below want a number or a list.
    return chance(random, 60) ? json_number(random) : std::string(one_of(random, values));
}

std::string json_box(Random& random) {
    if (chance(random, 10)) return json_scalar(random);
    std::string box = "[";
    // Usually six numbers (85 percent); otherwise 0 to 8 of them, so short and overlong boxes
    // appear too.
    const uint64_t count = chance(random, 85) ? 6 : below(random, 9);
    for (uint64_t i = 0; i < count; ++i) append_item(box, i, json_box_number(random));
    return box + "]";
}

std::string json_block_entry(Random& random) {
    if (chance(random, 5)) return json_scalar(random);
    std::string entry = "[";
    // Mostly 5 or 6 items (70 percent), otherwise 0 to 7. Item 0 is a number below 24, item 1
    // flags, items 2 to 4 numbers below 300, item 5 a list of up to 3 boxes. Any item may be a
    // wrong-typed scalar instead.
    const uint64_t count = chance(random, 70) ? 5 + below(random, 2) : below(random, 8);
    for (uint64_t i = 0; i < count; ++i) {
        if (i) entry += ",";
        if (i == 0) {
            entry += chance(random, 85) ? std::to_string(below(random, 24)) : json_scalar(random);
        } else if (i == 1) {
            entry += chance(random, 90) ? json_flags(random) : json_scalar(random);
        } else if (i < 5) {
            entry += chance(random, 90) ? std::to_string(below(random, 300)) : json_scalar(random);
        } else if (chance(random, 80)) {
            entry += "[";
            const uint64_t boxes = below(random, 4);
            for (uint64_t b = 0; b < boxes; ++b) append_item(entry, b, json_box(random));
            entry += "]";
        } else {
            entry += json_scalar(random);
        }
    }
    return entry + "]";
}

std::string json_description(Random& random) {
    // Each field appears by its own chance and the list is shuffled. The parser thus meets every
    // field missing, repeated orders, an unknown field and trailing whitespace.
    if (chance(random, 5)) return json_scalar(random);
    std::vector<std::string> fields;
    if (chance(random, 60)) fields.push_back("\"cols\":" + json_number(random));
    if (chance(random, 60)) fields.push_back("\"rows\":" + json_number(random));
    if (chance(random, 60)) fields.push_back("\"water\":" + (chance(random, 70) ? std::to_string(below(random, 24)) : json_scalar(random)));
    if (chance(random, 10)) fields.push_back("\"other\":[1,{\"a\":2}]");
    if (chance(random, 90)) {
        std::string blocks = "[";
        const uint64_t count = below(random, 30);
        for (uint64_t i = 0; i < count; ++i) append_item(blocks, i, json_block_entry(random));
        // 95 percent of the time blocks is the list, otherwise a scalar in its place.
        fields.push_back("\"blocks\":" + (chance(random, 95) ? blocks + "]" : json_scalar(random)));
    }
    std::shuffle(fields.begin(), fields.end(), random);
    std::string text = "{";
    for (size_t i = 0; i < fields.size(); ++i) append_item(text, i, fields[i]);
    return text + "}" + (chance(random, 20) ? " \n" : "");
}

// A description, sometimes broken: cut short or with a byte changed.
std::string random_description(Random& random, bool& whole) {
    std::string text = json_description(random);
    // whole stays true only for text left as generated, and the caller then demands that it
    // parses. false makes no claim either way, since a changed byte may still leave valid JSON.
    whole = true;
    if (chance(random, 15) && !text.empty()) {
        // below(size) is at most size - 1, so a cut always drops at least the last byte.
        text.resize(below(random, text.size()));
        whole = false;
    } else if (chance(random, 10) && !text.empty()) {
        text[below(random, text.size())] = static_cast<char>(below(random, 128));
        whole = false;
    }
    return text;
}

struct WorldShape {
    uint32_t size, height;
};

WorldShape random_shape(Random& random, bool allow_huge) {
    // Only when allowed, 4 percent of shapes come from this list of very large sizes.
    if (allow_huge && chance(random, 4)) {
        static const WorldShape huge[] = {{1000, 1000}, {65536, 65536}, {4294967295u, 1}, {2000, 40}, {4294967295u, 4294967295u}};
        return one_of(random, huge);
    }
    // Otherwise 0 to 40 wide and 0 to 69 high, zero included.
    return {static_cast<uint32_t>(below(random, 41)), static_cast<uint32_t>(below(random, 70))};
}

// Writes random blocks through the view, mostly small ids so that the table
// describes them, near the start of huge buffers.
void scribble(Random& random, uint8_t* cells, size_t length) {
    if (length == 0) return;
    // Writes stay within the first 65536 cells, so a huge buffer is never walked in full. At most
    // 4000 writes are made.
    const size_t reach = std::min<size_t>(length, 1 << 16);
    const uint64_t count = below(random, std::min<size_t>(reach, 4000) + 1);
    for (uint64_t i = 0; i < count; ++i) {
        // 2 percent of writes land in the last 64 cells, which still exercises the buffer's end.
        const size_t at = chance(random, 2) ? length - 1 - below(random, std::min<size_t>(length, 64)) : below(random, reach);
        // 90 percent are ids below 24, the rest any byte.
        cells[at] = static_cast<uint8_t>(chance(random, 90) ? below(random, 24) : below(random, 256));
    }
}

float random_level(Random& random) {
    static const float special[] = {0.0f, 1.0f, 0.88f, -1.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(),
                                    std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                    3e38f, 1e-40f};
    // 30 percent from the list: negative, above one, NaN, both infinities, a huge value and a
    // subnormal. The rest are 0 to 0.999 in thousandths.
    return chance(random, 30) ? one_of(random, special) : static_cast<float>(below(random, 1000)) / 1000.0f;
}

// Parallel lists for the override arguments, whose lengths may differ.
struct Overrides {
    std::vector<uint32_t> cells, ids;
    std::vector<float> levels;
};

Overrides random_overrides(Random& random, uint64_t volume) {
    Overrides o;
    const uint64_t count = below(random, 200);
    // ids and levels match the count 80 and 70 percent of the time. Otherwise they get any count
    // up to it, so mismatched lengths get tried.
    const uint64_t id_count = chance(random, 80) ? count : below(random, count + 1);
    const uint64_t level_count = chance(random, 70) ? count : below(random, count + 1);
    for (uint64_t i = 0; i < count; ++i) {
        // The volume is clipped to 32 bits, and 8 is added so some cells fall just past the
        // world's end. A further 10 percent take any 32-bit value.
        const uint64_t limit = std::min<uint64_t>(volume, UINT32_MAX) + 8;
        o.cells.push_back(static_cast<uint32_t>(chance(random, 90) ? below(random, limit) : random()));
    }
    for (uint64_t i = 0; i < id_count; ++i) o.ids.push_back(static_cast<uint32_t>(chance(random, 90) ? below(random, 24) : random()));
    for (uint64_t i = 0; i < level_count; ++i) o.levels.push_back(random_level(random));
    return o;
}

int32_t random_chunk(Random& random, uint32_t size) {
    static const int32_t extreme[] = {INT32_MIN, INT32_MAX, -1, 268435455, 268435456, 134217727};
    // 5 percent from extreme coordinates.
    if (chance(random, 5)) return one_of(random, extreme);
    // Otherwise -1 to chunks - 1. For size 40: chunks = 40 / 16 + 2 = 4, and below(5) - 1 gives -1
    // to 3, reaching past both edges.
    const auto chunks = static_cast<int64_t>(std::min<uint32_t>(size, 80) / 16 + 2);
    return static_cast<int32_t>(static_cast<int64_t>(below(random, static_cast<uint64_t>(chunks + 1))) - 1);
}

// The bytes have the layout of the header's counts and stay inside their
// sub-meshes.
void check_mesh_bytes(const std::vector<uint8_t>& bytes, uint64_t seed) {
    // The layout must hold whatever went in: whole quads of 4 vertices and 6 indices each, every
    // index within its part, lights in 0 to 1 and finite positive shades, even when overrides
    // carried NaN or out-of-range levels.
    const auto mesh = test::read_mesh_bytes(bytes);
    ASSERT_TRUE(mesh) << "seed " << seed << ": counts do not match " << bytes.size() << " bytes";
    for (const test::MeshPart& part : mesh->parts) {
        ASSERT_EQ(part.vertices() % 4, 0u) << "seed " << seed;
        ASSERT_EQ(part.indices.size(), part.vertices() / 4 * 6) << "seed " << seed;
        for (uint32_t index : part.indices) ASSERT_LT(index, part.vertices()) << "seed " << seed;
        for (float light : part.lights) ASSERT_TRUE(light >= 0 && light <= 1) << "seed " << seed;
        for (float shade : part.shades) ASSERT_TRUE(std::isfinite(shade) && shade > 0) << "seed " << seed;
    }
}

uint64_t seed_count() {
    const char* text = std::getenv("VOX_FUZZ_SEEDS");
    // strtoull reads a non-numeric text as 0, which runs no seeds.
    return text ? std::strtoull(text, nullptr, 10) : 300;
}

// Worlds of its own, with the huge shapes among them: each freed after its seed.
TEST(VoxFuzz, RandomWorldsTablesAndChunksKeepTheMeshInBounds) {
    uint64_t seeds = 0, meshes = 0;
    // Each seed runs 12 random steps on its own world and tables: 20 percent remake the world, 20
    // percent parse a description, 60 percent mesh a chunk.
    for (uint64_t seed = 1; seed <= seed_count(); ++seed, ++seeds) {
        Random random(seed);
        VoxWorld world;
        std::optional<VoxTables> tables;
        for (int step = 0; step < 12; ++step) {
            const uint64_t action = below(random, 10);
            if (action < 2) {
                const WorldShape shape = random_shape(random, true);
                const NativeView view = reset_vox_world(world, shape.size, shape.height);
                // For huge shapes the view is only as long as the store's cap.
                ASSERT_EQ(view.length, std::min(vox_volume(shape.size, shape.height), max_vox_cells)) << "seed " << seed;
                ASSERT_NE(view.data, nullptr);
                scribble(random, view.data, view.length);
            } else if (action < 4) {
                bool whole = false;
                const std::string text = random_description(random, whole);
                Result<VoxTables> parsed = parse_vox_tables(text);
                if (whole) {
                    ASSERT_TRUE(parsed.ok()) << "seed " << seed << ": " << text;
                }
                // A failed parse keeps the earlier tables, so later steps go on meshing with them.
                if (parsed) tables = std::move(parsed).value();
            } else {
                const Overrides o = random_overrides(random, vox_volume(world.size, world.height));
                const bool with_cells = chance(random, 70), with_ids = chance(random, 80), with_levels = chance(random, 70);
                const int32_t cx = random_chunk(random, world.size), cz = random_chunk(random, world.size);
                // The first limit is the slab height in layers: half the time 128, otherwise 1 to
                // 40.
                const VoxMeshLimits limits{static_cast<uint32_t>(chance(random, 50) ? 128 : 1 + below(random, 40))};
                const std::vector<uint8_t> bytes = mesh_chunk_with_overrides(
                    world.made ? &world : nullptr, tables ? &*tables : nullptr, cx, cz, with_cells ? &o.cells : nullptr,
                    with_ids ? &o.ids : nullptr, with_levels ? &o.levels : nullptr, limits);
                ++meshes;
                // Until this seed has both a world and tables, any mesh call must answer empty.
                // continue skips the layout check.
                if (!world.made || !tables) {
                    ASSERT_TRUE(bytes.empty());
                    continue;
                }
                check_mesh_bytes(bytes, seed);
                // Now and then the same call is meshed again in one 4096-layer slab, and the bytes
                // must be the same.
                if (chance(random, 15)) {
                    const std::vector<uint8_t> one_pass = mesh_chunk_with_overrides(
                        &world, &*tables, cx, cz, with_cells ? &o.cells : nullptr, with_ids ? &o.ids : nullptr,
                        with_levels ? &o.levels : nullptr, VoxMeshLimits{4096});
                    ASSERT_EQ(bytes, one_pass) << "seed " << seed << ": slabs changed the mesh";
                }
            }
        }
    }
    std::printf("[ fuzz     ] %llu seeds, %llu meshes\n", static_cast<unsigned long long>(seeds),
                static_cast<unsigned long long>(meshes));
}

BridgeValue random_argument(Random& random, double number) {
    // Draws 5 to 11 (7 of 12) pass the number itself. The others pass its text, undefined, a bool,
    // a float list or NaN, so the natives see every argument kind.
    switch (below(random, 12)) {
        case 0: return std::to_string(static_cast<int64_t>(number));
        case 1: return Undefined{};
        case 2: return chance(random, 50);
        case 3: return std::vector<float>{1.0f};
        case 4: return std::numeric_limits<double>::quiet_NaN();
        default: return number;
    }
}

// The natives themselves, with arguments of every kind, on the thread's store.
TEST(VoxFuzz, NativesTakeAnyArgumentsWithoutFault) {
    // A third as many seeds, started at 1001, so these streams differ from the test above.
    for (uint64_t seed = 1; seed <= seed_count() / 3; ++seed) {
        Random random(1000 + seed);
        for (int step = 0; step < 10; ++step) {
            const uint64_t action = below(random, 10);
            if (action < 2) {
                const WorldShape shape = random_shape(random, false);
                const std::vector<BridgeValue> args{random_argument(random, shape.size),
                                                    random_argument(random, shape.height)};
                const NativeResult result = vox_world_native(NativeArgs(args));
                // Whatever its arguments, the world native answers a view, which is alternative 6
                // of NativeResult.
                ASSERT_EQ(result.index(), 6u);
                const NativeView view = std::get<NativeView>(result);
                ASSERT_NE(view.data, nullptr);
                scribble(random, view.data, view.length);
            } else if (action < 4) {
                bool whole = false;
                const std::vector<BridgeValue> args{chance(random, 90) ? BridgeValue{random_description(random, whole)}
                                                                       : random_argument(random, 3)};
                const NativeResult result = vox_tables_native(NativeArgs(args));
                // The tables native answers a number, 0 or 1, whether or not the text parsed.
                ASSERT_EQ(result.index(), 2u);
                const double answer = std::get<double>(result);
                ASSERT_TRUE(answer == 0 || answer == 1);
            } else {
                // The natives share the thread's store across steps and seeds, so meshing uses
                // whatever world an earlier call made.
                const VoxWorld& world = thread_vox_world();
                const Overrides o = random_overrides(random, vox_volume(world.size, world.height));
                std::vector<BridgeValue> args{random_argument(random, random_chunk(random, world.size)),
                                              random_argument(random, random_chunk(random, world.size))};
                // 80 percent of calls pass overrides. The kinds of the second and third are
                // sometimes swapped, so ids arrive where levels go and the reverse.
                if (chance(random, 80)) {
                    args.push_back(chance(random, 85) ? BridgeValue{o.cells} : random_argument(random, 1));
                    args.push_back(chance(random, 85) ? BridgeValue{o.ids} : BridgeValue{o.levels});
                    if (chance(random, 70)) args.push_back(chance(random, 85) ? BridgeValue{o.levels} : BridgeValue{o.ids});
                }
                const NativeResult result = vox_mesh_native(NativeArgs(args));
                // The mesh native answers bytes (alternative 4). An empty answer is allowed, but
                // any other must have a valid layout.
                ASSERT_EQ(result.index(), 4u);
                const auto& bytes = std::get<std::vector<uint8_t>>(result);
                if (!bytes.empty()) check_mesh_bytes(bytes, seed);
            }
        }
    }
    // Remakes the thread's world as 1 by 1, so later tests on this thread find a small store
    // rather than whatever the last seed made.
    const std::vector<BridgeValue> small{1.0, 1.0};
    vox_world_native(NativeArgs(small));
}

}  // namespace
}  // namespace qz
