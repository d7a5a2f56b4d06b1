/*
 * Tests the voxWorld native and the per-thread world behind it. The two arguments set size and
 * height, and the returned view covers size*size*height bytes, indexed x, then z, then y. Bytes
 * written through the view are the ones the mesh native reads. The tests also fix how buffers are
 * kept: an equal volume reuses the buffer cleared, a new volume gets a new buffer while older
 * views keep theirs alive through their owner, and oversized worlds are capped at max_vox_cells.
 */
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "vox/vox_natives.h"
#include "vox/vox_world.h"
#include "vox_test_world.h"

namespace qz {
namespace {

// Takes the native's answer as a view. std::get throws if any other alternative comes back.
NativeView world_view(std::vector<BridgeValue> args) {
    const NativeResult result = vox_world_native(NativeArgs(args));
    EXPECT_EQ(result.index(), 6u) << "voxWorld answers a view";
    return std::get<NativeView>(result);
}

NativeResult call(NativeResult (*native)(const NativeArgs&), std::vector<BridgeValue> args) {
    return native(NativeArgs(args));
}

TEST(VoxWorld, ViewCoversTheWorldAndIndexesXThenZThenY) {
    const NativeView view = world_view({64.0, 32.0});
    // 64 * 64 * 32 = 131072 cells, one byte each.
    ASSERT_EQ(view.length, 131072u);
    // This is cell x 3, y 1, z 2: 3 + 64 * (2 + 64 * 1) = 4227.
    view.data[3 + 64 * (2 + 64 * 1)] = 5;
    const VoxWorld& world = thread_vox_world();
    EXPECT_EQ(world.size, 64u);
    EXPECT_EQ(world.height, 32u);
    EXPECT_EQ(world.data(), view.data);

    // The next mesh call reads the byte written through the view: cell
    // (3, 1, 2) is one cube in open air.
    ASSERT_EQ(std::get<double>(call(vox_tables_native, {std::string(R"({"blocks":[[5,1,0,0,0]]})")})), 1.0);
    const auto bytes = std::get<std::vector<uint8_t>>(call(vox_mesh_native, {0.0, 0.0}));
    const auto mesh = test::read_mesh_bytes(bytes);
    ASSERT_TRUE(mesh);
    // One cube has six faces of four vertices each, so part 0 holds 24 vertices.
    EXPECT_EQ(mesh->parts[0].vertices(), 24u);
    EXPECT_EQ(mesh->parts[0].positions[0], 3.0f);  // top face, corner (0, 1, 1)
    EXPECT_EQ(mesh->parts[0].positions[1], 2.0f);
    EXPECT_EQ(mesh->parts[0].positions[2], 3.0f);
}

TEST(VoxWorld, SameVolumeReusesTheBufferCleared) {
    const NativeView first = world_view({64.0, 32.0});
    first.data[100] = 9;
    const NativeView second = world_view({64.0, 32.0});
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(second.length, first.length);
    EXPECT_EQ(second.owner, first.owner);
    // The write through first is gone because the second call cleared the shared buffer.
    EXPECT_EQ(first.data[100], 0);
}

TEST(VoxWorld, AnOldBufferStaysReadableWhileAViewHoldsItAndIsFreedAfter) {
    NativeView old_view = world_view({64.0, 32.0});
    old_view.data[7] = 42;
    const std::weak_ptr<const void> old_buffer = old_view.owner;
    const NativeView new_view = world_view({128.0, 32.0});
    EXPECT_NE(new_view.data, old_view.data);
    EXPECT_EQ(new_view.length, 128u * 128u * 32u);
    EXPECT_EQ(old_view.data[7], 42) << "the old buffer keeps its bytes while a view holds it";
    // Dropping the last view releases the old buffer's owner.
    old_view = NativeView{};
    EXPECT_TRUE(old_buffer.expired()) << "no view holds the old buffer: it is freed";
    EXPECT_FALSE(std::weak_ptr<const void>(new_view.owner).expired());
}

TEST(VoxWorld, SameVolumeWithOtherSidesTakesTheNewSizeAndHeight) {
    world_view({64.0, 32.0});
    // 128 * 128 * 8 also gives 131072, so the length matches, yet size and height still take the
    // new values.
    const NativeView view = world_view({128.0, 8.0});  // 131072 cells again
    EXPECT_EQ(view.length, 131072u);
    EXPECT_EQ(thread_vox_world().size, 128u);
    EXPECT_EQ(thread_vox_world().height, 8u);
}

TEST(VoxWorld, OversizedWorldsAreCappedAndReuseOneBuffer) {
    // The requested volume exceeds the cap, so the length is max_vox_cells, while size and height
    // keep the requested values.
    const NativeView first = world_view({65536.0, 65536.0});
    EXPECT_EQ(first.length, max_vox_cells);
    EXPECT_EQ(thread_vox_world().size, 65536u);
    EXPECT_EQ(thread_vox_world().height, 65536u);
    // This volume is over the cap too, so the capped buffer already held is reused.
    const NativeView second = world_view({4294967295.0, 4294967295.0});
    EXPECT_EQ(second.data, first.data) << "a repeated oversized world must not take another 128 MiB";
    world_view({1.0, 1.0});  // give the memory back to small tests
}

TEST(VoxWorld, VolumeSaturatesInsteadOfWrapping) {
    // (2^32 - 1)^3 overflows 64 bits and saturates. 65536^3 = 2^48 fits.
    EXPECT_EQ(vox_volume(4294967295u, 4294967295u), UINT64_MAX);
    EXPECT_EQ(vox_volume(65536u, 65536u), uint64_t{1} << 48);
    EXPECT_EQ(vox_volume(0u, 4294967295u), 0u);
    EXPECT_EQ(vox_volume(3u, 5u), 45u);
}

TEST(VoxWorld, ArgumentsAreUnsigned32BitConversions) {
    struct Case {
        BridgeValue size, height;
        uint32_t expected_size, expected_height;
    };
    // " 16 " gives 16 and 2.9 truncates to 2. -5 gives 0 here, not a wrapped value. true gives 1,
    // undefined gives 0, and a one-element list gives 0.
    const Case cases[] = {
        {std::string(" 16 "), 2.9, 16, 2},
        {-5.0, 4.0, 0, 4},
        {true, Undefined{}, 1, 0},
        {std::vector<uint32_t>{8}, 8.0, 0, 8},
    };
    for (const Case& c : cases) {
        const NativeView view = world_view({c.size, c.height});
        EXPECT_EQ(thread_vox_world().size, c.expected_size);
        EXPECT_EQ(thread_vox_world().height, c.expected_height);
        EXPECT_EQ(view.length, size_t{c.expected_size} * c.expected_size * c.expected_height);
        EXPECT_NE(view.data, nullptr) << "even an empty view has an address";
    }
}

TEST(VoxWorld, ResizesWithoutViewsKeepOnlyTheCurrentBuffer) {
    VoxWorld world;
    std::vector<std::weak_ptr<const void>> buffers;
    // No views are kept, so each buffer loses its last owner once the next reset replaces it.
    for (uint32_t size = 1; size <= 5; ++size) buffers.push_back(reset_vox_world(world, size, 2).owner);
    for (size_t i = 0; i + 1 < buffers.size(); ++i) EXPECT_TRUE(buffers[i].expired()) << i;
    EXPECT_FALSE(buffers.back().expired());
    // The last reset, with size 5 and height 2, gives 5 * 5 * 2 = 50 cells.
    EXPECT_EQ(world.length, 50u);
}

}  // namespace
}  // namespace qz
