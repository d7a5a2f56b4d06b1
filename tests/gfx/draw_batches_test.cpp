// Draw batching without a GPU: which records are kept, the opaque and
// transparent orders, merging into instanced draws, the instance layout
// and the instance buffer's growth.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "gfx/draw_batches.h"
#include "gfx/pipeline_key.h"
#include "gfx/scene_arrays.h"

namespace qz {
namespace {

// Fields follow the draw slots they fill, so {1, LIT, 5} means geometry 1, flags LIT and texture
// 5.
struct Record {
    float geometry = 1;
    uint32_t flags = 0;
    float texture = 0;
    float render_order = 0;
    std::array<float, 3> position{0, 0, 0};
    // Set in the tests to the record's index, so the order of instances shows the order of
    // drawing.
    float marker = 0;  // lands in the instance's metalness
};

// Builds one record of draw_record_floats per Record and zeroes every slot it does not set.
std::vector<float> draws_of(const std::vector<Record>& records) {
    std::vector<float> draws(records.size() * draw_record_floats, 0.0f);
    for (size_t i = 0; i < records.size(); ++i) {
        float* r = draws.data() + i * draw_record_floats;
        const Record& record = records[i];
        r[draw_slot::geometry_id] = record.geometry;
        r[draw_slot::flags] = static_cast<float>(record.flags);
        r[draw_slot::texture_id] = record.texture;
        r[draw_slot::render_order] = record.render_order;
        // Indices 0, 5, 10 and 15 form the diagonal, so the world matrix is the identity before
        // the translation at 12 to 14 is added.
        r[draw_slot::world] = r[draw_slot::world + 5] = r[draw_slot::world + 10] = r[draw_slot::world + 15] = 1.0f;
        r[draw_slot::world + 12] = record.position[0];
        r[draw_slot::world + 13] = record.position[1];
        r[draw_slot::world + 14] = record.position[2];
        r[draw_slot::metalness] = record.marker;
    }
    return draws;
}

// Geometries 1 to 9 are stored; every texture id resolves to itself.
struct Planned {
    std::vector<DrawBatch> batches;
    std::vector<float> instances;
    // Each instance is 40 floats long and float 24 holds the record's marker, so this lists the
    // markers in the order they are drawn.
    std::vector<float> markers() const {
        std::vector<float> out;
        for (size_t i = 0; i < instances.size(); i += 40) out.push_back(instances[i + 24]);
        return out;
    }
};

// When draws is given, records is ignored and those raw floats are planned instead.
Planned plan(const std::vector<Record>& records, std::array<float, 3> camera = {0, 0, 0},
             std::vector<float> draws = {}) {
    if (draws.empty()) draws = draws_of(records);
    BatchingLookups lookups;
    // Geometry ids 1 to 9 count as stored; plan drops any record whose id falls outside them.
    lookups.has_geometry = [](uint32_t id) { return id >= 1 && id <= 9; };
    lookups.resolve_texture = [](uint32_t id) { return id; };
    Planned planned;
    planned.batches = plan_draw_batches(draws, camera, lookups, planned.instances);
    return planned;
}

// MULTIPLY outranks ADDITIVE, which outranks BLEND. ADDITIVE alone already blends, while LIT and
// CAST leave a record opaque.
TEST(DrawBatching, BlendModePrecedence) {
    struct Case {
        uint32_t flags;
        BlendMode mode;
    };
    using namespace draw_flag;
    const Case cases[] = {
        {0, BlendMode::Opaque},
        {LIT | CAST, BlendMode::Opaque},
        {BLEND, BlendMode::Alpha},
        {BLEND | ADDITIVE, BlendMode::Additive},
        {ADDITIVE, BlendMode::Additive},
        {BLEND | MULTIPLY, BlendMode::Multiply},
        {BLEND | ADDITIVE | MULTIPLY, BlendMode::Multiply},
    };
    for (const Case& c : cases) EXPECT_EQ(blend_mode_for_flags(c.flags), c.mode) << c.flags;
}

TEST(DrawBatching, OneThousandEqualOpaqueRecordsAreOneDraw) {
    // A thousand records with equal keys: geometry 1, LIT and texture 5.
    std::vector<Record> records(1000, Record{1, draw_flag::LIT, 5});
    Planned planned = plan(records);
    ASSERT_EQ(planned.batches.size(), 1u);
    EXPECT_EQ(planned.batches[0], (DrawBatch{1, 0, 1000, 5, 0, 0, 0}));
    // Every record becomes one instance of 40 floats, so 1000 records take 40000 floats.
    EXPECT_EQ(planned.instances.size(), 1000u * 40);
}

// A batch culls the faces that none of its instances shows; instances
// that show different sides still share a draw, which then culls nothing.
TEST(DrawBatching, ABatchCullsOnlyWhatEveryInstanceHides) {
    using namespace draw_flag;
    struct Case {
        std::vector<uint32_t> sides;  // the FRONT and BACK bits of each record
        FaceCull cull;
    };
    // All FRONT culls back faces and all BACK culls front faces. A record with neither or both
    // bits, or a mix of sides, leaves culling off.
    const Case cases[] = {
        {{FRONT}, FaceCull::back},
        {{FRONT, FRONT, FRONT}, FaceCull::back},
        {{BACK, BACK}, FaceCull::front},
        {{0}, FaceCull::none},
        {{FRONT | BACK}, FaceCull::none},
        {{FRONT, BACK}, FaceCull::none},
        {{FRONT, FRONT, 0}, FaceCull::none},
    };
    for (const Case& c : cases) {
        std::vector<Record> records;
        // The records differ only in their side bits, so they always share one batch.
        for (uint32_t side : c.sides) records.push_back(Record{1, LIT | side, 5});
        const Planned planned = plan(records);
        ASSERT_EQ(planned.batches.size(), 1u) << c.sides.size();
        EXPECT_EQ(planned.batches[0].face_cull, c.cull) << c.sides[0] << " and " << c.sides.size() - 1 << " more";
    }
}

TEST(DrawBatching, OpaqueOrder) {
    using namespace draw_flag;
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::vector<float> order;  // markers in drawing order
    };
    // Opaque records sort by render order, then pipeline key, texture, geometry and sampler key,
    // and keep their record order on a full tie.
    const Case cases[] = {
        {"render order first",
         {{1, 0, 0, 1, {}, 0}, {1, 0, 0, 0, {}, 1}},
         {1, 0}},
        {"then pipeline key",
         {{1, NOZWRITE, 0, 0, {}, 0}, {1, 0, 0, 0, {}, 1}},
         {1, 0}},
        {"then texture",
         {{1, 0, 7, 0, {}, 0}, {2, 0, 3, 0, {}, 1}},
         {1, 0}},
        {"then geometry",
         {{3, 0, 0, 0, {}, 0}, {2, 0, 0, 0, {}, 1}},
         {1, 0}},
        {"then sampler key",
         {{1, CLAMP, 0, 0, {}, 0}, {1, NEAREST, 0, 0, {}, 1}},
         {1, 0}},
        {"equal keys keep record order",
         {{1, LIT, 0, 0, {}, 0}, {1, LIT | CAST, 0, 0, {}, 1}, {1, LIT, 0, 0, {}, 2}},
         {0, 1, 2}},
        {"render order is signed",
         {{1, 0, 0, 0, {}, 0}, {1, 0, 0, -3, {}, 1}},
         {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(plan(c.records).markers(), c.order) << c.name;
}

TEST(DrawBatching, TransparentOrder) {
    using namespace draw_flag;
    struct Case {
        const char* name;
        std::vector<Record> records;
        std::vector<float> order;
    };
    // Transparent records come after all opaque ones, ordered first by render order and then from
    // far to near.
    const Case cases[] = {
        {"far first", {{1, BLEND, 0, 0, {0, 0, -10}, 0}, {1, BLEND, 0, 0, {0, 0, -20}, 1}}, {1, 0}},
        {"render order before distance",
         {{1, BLEND, 0, 0, {0, 0, -20}, 0}, {1, BLEND, 0, -1, {0, 0, -10}, 1}},
         {1, 0}},
        {"equal distances keep record order",
         {{1, BLEND, 0, 0, {3, 0, 0}, 0}, {1, ADDITIVE, 0, 0, {0, 3, 0}, 1}, {1, BLEND, 0, 0, {0, 0, 3}, 2}},
         {0, 1, 2}},
        {"opaque before transparent whatever the render order",
         {{1, BLEND, 0, -5, {}, 0}, {1, 0, 0, 5, {}, 1}},
         {1, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(plan(c.records).markers(), c.order) << c.name;
}

TEST(DrawBatching, DistanceIsFromTheCamera) {
    // With the camera at the origin, record 0 is 10 away and record 1 is 2 away. At x 9, record 0
    // is 1 away and record 1 is 11 away, so the order flips.
    std::vector<Record> records{{1, draw_flag::BLEND, 0, 0, {10, 0, 0}, 0}, {1, draw_flag::BLEND, 0, 0, {-2, 0, 0}, 1}};
    EXPECT_EQ(plan(records, {0, 0, 0}).markers(), (std::vector<float>{0, 1}));
    EXPECT_EQ(plan(records, {9, 0, 0}).markers(), (std::vector<float>{1, 0}));
}

TEST(DrawBatching, ANanPositionSortsAsFarthest) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<Record> records{{1, draw_flag::BLEND, 0, 0, {1, 0, 0}, 0},
                                {1, draw_flag::BLEND, 0, 0, {nan, 0, 0}, 1},
                                {1, draw_flag::BLEND, 0, 0, {5, 0, 0}, 2}};
    // NaN, then distance 5, then distance 1: the NaN record is drawn first, as if it were
    // farthest.
    EXPECT_EQ(plan(records).markers(), (std::vector<float>{1, 2, 0}));
}

TEST(DrawBatching, MergeRules) {
    using namespace draw_flag;
    struct Case {
        const char* name;
        std::vector<Record> records;
        // Each pair is a batch's instance range: first, then one past the last.
        std::vector<std::pair<uint32_t, uint32_t>> ranges;  // first, end
    };
    const Case cases[] = {
        {"equal keys merge", {{1, 0}, {1, 0}, {1, 0}}, {{0, 3}}},
        {"another geometry splits", {{1, 0}, {2, 0}}, {{0, 1}, {1, 2}}},
        {"another texture splits", {{1, 0, 1}, {1, 0, 2}}, {{0, 1}, {1, 2}}},
        {"another sampler key splits", {{1, SRGB}, {1, 0}}, {{0, 1}, {1, 2}}},
        {"flags outside the keys still merge", {{1, LIT}, {1, CAST | RECV}}, {{0, 2}}},
        {"opaque then transparent with equal keys", {{1, BLEND}, {1, BLEND}, {1, 0}}, {{0, 1}, {1, 3}}},
    };
    for (const Case& c : cases) {
        Planned planned = plan(c.records);
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        for (const DrawBatch& batch : planned.batches) ranges.emplace_back(batch.first, batch.end);
        EXPECT_EQ(ranges, c.ranges) << c.name;
    }
}

TEST(DrawBatching, TransparentRecordsMergeOnlyWithTransparentNeighbours) {
    // An opaque record whose keys equal a transparent one's cannot exist
    // (the blend bits are part of the pipeline key), so the list boundary is
    // checked with the batch each group starts.
    std::vector<Record> records{{1, 0}, {1, draw_flag::BLEND, 0, 0, {0, 0, 1}}, {1, draw_flag::BLEND, 0, 0, {0, 0, 2}}};
    Planned planned = plan(records);
    ASSERT_EQ(planned.batches.size(), 2u);
    // An opaque record has pipeline key 0, and BLEND alone sets it to 1.
    EXPECT_EQ(planned.batches[0].pipeline_key, 0);
    EXPECT_EQ(planned.batches[1].pipeline_key, 1);
    EXPECT_EQ(planned.batches[1].first, 1u);
    EXPECT_EQ(planned.batches[1].end, 3u);
}

TEST(DrawBatching, ACasterAnywhereInABatchMakesItCast) {
    // One CAST record among three is enough to make the whole batch cast shadows.
    std::vector<Record> records{{1, draw_flag::LIT}, {1, draw_flag::LIT}, {1, draw_flag::LIT | draw_flag::CAST}};
    Planned planned = plan(records);
    ASSERT_EQ(planned.batches.size(), 1u);
    EXPECT_EQ(planned.batches[0].casts_shadow, 1);
    EXPECT_EQ(plan({{1, draw_flag::LIT}}).batches[0].casts_shadow, 0);
}

TEST(DrawBatching, RecordsWithoutStoredGeometryAreDropped) {
    // Geometries 0, 42, -1 and NaN fall outside 1 to 9 and are dropped, while 2.7 is kept.
    std::vector<Record> records{{0, 0, 0, 0, {}, 0}, {1, 0, 0, 0, {}, 1}, {42, 0, 0, 0, {}, 2},
                                {-1, 0, 0, 0, {}, 3}, {std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, {}, 4},
                                {2.7f, 0, 0, 0, {}, 5}};
    Planned planned = plan(records);
    // Geometry 1 sorts before geometry 2, so marker 1 comes before marker 5.
    EXPECT_EQ(planned.markers(), (std::vector<float>{1, 5}));
    ASSERT_EQ(planned.batches.size(), 2u);
    EXPECT_EQ(planned.batches[1].geometry_id, 2u);  // 2.7 reads as 2
    // Dropped records take no instance, so the geometry 2 batch starts at instance 1.
    EXPECT_EQ(planned.batches[1].first, 1u);
}

TEST(DrawBatching, ATrailingPartialRecordIsIgnored) {
    std::vector<float> draws = draws_of({{1, 0}, {1, 0}});
    // 39 floats are one short of a full record, so only the two whole records become instances: 2
    // × 40 = 80 floats.
    draws.resize(draws.size() + 39, 1.0f);
    EXPECT_EQ(plan({}, {0, 0, 0}, draws).instances.size(), 80u);
}

TEST(DrawBatching, TextureIdsAreResolvedAndReadAsUnsigned) {
    // Texture 0.5 reads as 0 and so does -4, so neither is looked up. Id 3 resolves to 0, so three
    // records share the texture 0 batch.
    std::vector<float> draws = draws_of({{1, 0, 0.5f}, {1, 0, 3}, {1, 0, 1000000}, {1, 0, -4}});
    std::set<uint32_t> asked;
    BatchingLookups lookups;
    lookups.has_geometry = [](uint32_t) { return true; };
    lookups.resolve_texture = [&asked](uint32_t id) {
        asked.insert(id);
        return id == 3 ? 0u : id;  // 3 has nothing to draw with
    };
    std::vector<float> instances;
    std::vector<DrawBatch> batches = plan_draw_batches(draws, {0, 0, 0}, lookups, instances);
    EXPECT_EQ(asked, (std::set<uint32_t>{3, 1000000}));  // id 0 is never looked up
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].texture_id, 0u);
    EXPECT_EQ(batches[0].end - batches[0].first, 3u);
    EXPECT_EQ(batches[1].texture_id, 1000000u);
    // extra.w: 1 only where a texture is drawn.
    std::vector<float> has_texture;
    for (size_t i = 0; i < instances.size(); i += 40) has_texture.push_back(instances[i + 27]);
    EXPECT_EQ(has_texture, (std::vector<float>{0, 0, 0, 1}));
}

TEST(DrawBatching, InstanceLayout) {
    std::vector<float> draws(40);
    // Each slot holds 100 plus its index, so every instance float shows which draw slot it was
    // copied from.
    for (size_t i = 0; i < 40; ++i) draws[i] = 100.0f + static_cast<float>(i);
    draws[draw_slot::geometry_id] = 1;
    // Read as 16, which is BLEND alone; instance float 23 takes the truncated word.
    draws[draw_slot::flags] = 16.7f;  // BLEND
    draws[draw_slot::texture_id] = 9;
    Planned planned = plan({}, {0, 0, 0}, draws);
    ASSERT_EQ(planned.instances.size(), 40u);
    const std::vector<float>& in = planned.instances;
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(in[i], draws[2 + i]) << i;      // world
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(in[16 + i], draws[18 + i]) << i;  // colour, opacity
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(in[20 + i], draws[22 + i]) << i;  // emissive
    EXPECT_EQ(in[23], 16.0f);                                                  // the flag word
    EXPECT_EQ(in[24], draws[25]);
    EXPECT_EQ(in[25], draws[27]);
    EXPECT_EQ(in[26], draws[34]);
    EXPECT_EQ(in[27], 1.0f);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(in[28 + i], draws[28 + i]) << i;  // uv transform
    EXPECT_EQ(in[32], draws[32]);
    EXPECT_EQ(in[33], draws[33]);
    // Floats 34 and 35 are zero whatever the draw holds.
    EXPECT_EQ(in[34], 0.0f);
    EXPECT_EQ(in[35], 0.0f);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(in[36 + i], draws[36 + i]) << i;  // pbr
    EXPECT_EQ(planned.batches[0].pipeline_key, 1);
}

TEST(DrawBatching, KeysComeFromTheFlagWord) {
    using namespace draw_flag;
    Planned planned = plan({{1, ADDITIVE | BLEND | NOZWRITE | NOZTEST | ZBIAS | SRGB | NEAREST | CLAMP}});
    // The eight flags give pipeline bits 2, 4, 8 and 16 and sampler bits 1, 2 and 4. Together with
    // ADDITIVE, BLEND does not set the 1 it sets alone.
    EXPECT_EQ(planned.batches[0].pipeline_key, 2 | 4 | 8 | 16);
    EXPECT_EQ(planned.batches[0].sampler_key, 1 | 2 | 4);
}

TEST(DrawBatching, InstanceCapacityGrowsByPowersOfTwoAndNeverShrinks) {
    struct Case {
        uint32_t capacity;
        size_t count;
        uint32_t grown;
    };
    // Capacity stays the same while the count fits and never shrinks (2048 for 3). Otherwise it
    // doubles to the first power of two that holds the count: 1025 gives 2048 and 5000 gives 8192.
    const Case cases[] = {
        {1024, 0, 1024}, {1024, 1024, 1024}, {1024, 1025, 2048}, {2048, 3, 2048}, {1024, 65536, 65536},
        {1024, 5000, 8192},
    };
    for (const Case& c : cases) EXPECT_EQ(grown_instance_capacity(c.capacity, c.count), c.grown) << c.count;
}

}  // namespace
}  // namespace qz
