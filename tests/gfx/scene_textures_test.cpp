// Scene textures under Xvfb: the lookup of texture ids in canvas and image
// tables made here, uploads by version stamp, the mip chain's size, the
// device-limit message, releases and the memory figures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "renderer_fixture.h"
#include "canvas/native_state.h"
#include "gfx/renderer.h"
#include "script/native_state.h"

namespace qz {
namespace {

// Canvas and image tables as the renderer sees them.
class FakeTables : public TextureSource {
public:
    // A canvas carries a version stamp the renderer compares to decide whether to upload again;
    // images have none.
    struct Canvas {
        uint32_t width = 1;
        uint32_t height = 1;
        std::vector<uint8_t> rgba;
        uint64_t version = 0;
    };
    struct Image {
        uint32_t width = 1;
        uint32_t height = 1;
        std::vector<uint8_t> rgba;
    };

    // Answers nullopt for ids not in the table. Only ids that are found are counted, so the
    // counters show how often the renderer actually read pixels.
    std::optional<CanvasTexturePixels> canvas_for_texture(uint32_t id) override {
        auto found = canvases.find(id);
        if (found == canvases.end()) return std::nullopt;
        ++canvas_lookups[id];
        const Canvas& canvas = found->second;
        return CanvasTexturePixels{{canvas.rgba, canvas.width, canvas.height}, canvas.version};
    }
    std::optional<TexturePixels> image_for_texture(uint32_t id) override {
        auto found = images.find(id);
        if (found == images.end()) return std::nullopt;
        ++image_lookups[id];
        return TexturePixels{found->second.rgba, found->second.width, found->second.height};
    }

    std::map<uint32_t, Canvas> canvases;
    std::map<uint32_t, Image> images;
    std::map<uint32_t, int> canvas_lookups;
    std::map<uint32_t, int> image_lookups;
};

// width is widened to size_t first, so width × height × 4 is computed in size_t and not in 32
// bits.
std::vector<uint8_t> filled(uint32_t width, uint32_t height, uint8_t value) {
    return std::vector<uint8_t>(size_t{width} * height * 4, value);
}

// Reads the texture back and converts the bytes to uint8_t, so results compare directly with
// filled().
std::vector<uint8_t> texels(const SceneTexture& texture) {
    std::vector<std::byte> bytes = gpu::read_texture(texture.texture);
    std::vector<uint8_t> out(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<uint8_t>(bytes[i]);
    return out;
}

TEST(SceneTextureBindGroups, TheSamplerKeyPicksFilteringAndAddressing) {
    struct Case {
        uint8_t sampler_key;
        size_t index;  // 0 linear repeat, 1 nearest repeat, 2 linear clamp, 3 nearest clamp
    };
    // The key's low bit makes no difference: the index is the key with that bit dropped, mapping
    // 0..7 to 0..3.
    const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}};
    for (const Case& c : cases) EXPECT_EQ(texture_bind_group_index(c.sampler_key), c.index) << int(c.sampler_key);
}

class SceneTextures : public test::RendererTest {
protected:
    SceneTextures() : RendererTest(64, 48) {}

    void SetUp() override {
        RendererTest::SetUp();
        // The renderer reaches the fake tables through the state; tables_ is a member, so it lives
        // as long as the test.
        state_.texture_source = &tables_;
    }

    NativeState state_;
    FakeTables tables_;
};

TEST_F(SceneTextures, TheWhiteTextureIsIdZero) {
    // Id 0 is the built-in white 1×1 texture at version 1, and it resolves to itself.
    const SceneTexture* white = renderer_->scene_texture(0);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->width, 1u);
    EXPECT_EQ(white->height, 1u);
    EXPECT_EQ(white->version, 1u);
    EXPECT_EQ(texels(*white), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(renderer_->resolve_texture(0, state_), 0u);
    // Dropping id 0 leaves it in place, so draws without a texture keep a texture to sample.
    renderer_->drop_texture(0);
    EXPECT_NE(renderer_->scene_texture(0), nullptr);
}

TEST_F(SceneTextures, ACanvasIsUploadedWhenNewAndAgainOnlyWhenItsVersionChanges) {
    // Width 2, height 2, every byte 10, version 2.
    tables_.canvases[5] = {2, 2, filled(2, 2, 10), 2};
    EXPECT_EQ(renderer_->resolve_texture(5, state_), 5u);
    const SceneTexture* texture = renderer_->scene_texture(5);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->version, 2u);
    EXPECT_EQ(texels(*texture), filled(2, 2, 10));
    // The name identifies the GPU texture object, which lets the checks below tell a rewrite in
    // place from a new texture.
    const auto name = texture->texture.name();

    // New pixels under the same stamp are not seen.
    tables_.canvases[5].rgba = filled(2, 2, 20);
    EXPECT_EQ(renderer_->resolve_texture(5, state_), 5u);
    EXPECT_EQ(texels(*renderer_->scene_texture(5)), filled(2, 2, 10));

    // A new stamp at the same size rewrites the texture in place.
    tables_.canvases[5].version = 3;
    EXPECT_EQ(renderer_->resolve_texture(5, state_), 5u);
    texture = renderer_->scene_texture(5);
    EXPECT_EQ(texture->texture.name(), name);
    EXPECT_EQ(texture->version, 3u);
    EXPECT_EQ(texels(*texture), filled(2, 2, 20));

    // Another size gets a new texture.
    tables_.canvases[5] = {4, 3, filled(4, 3, 30), 4};
    EXPECT_EQ(renderer_->resolve_texture(5, state_), 5u);
    texture = renderer_->scene_texture(5);
    EXPECT_NE(texture->texture.name(), name);
    EXPECT_EQ(texture->width, 4u);
    EXPECT_EQ(texture->height, 3u);
    EXPECT_EQ(texture->texture.desc().mip_levels, 3u);  // 4×3, 2×1, 1×1
    EXPECT_EQ(texels(*texture), filled(4, 3, 30));
}

TEST_F(SceneTextures, AnImageIsUploadedOnceWithVersionOne) {
    tables_.images[1000000] = {3, 1, filled(3, 1, 40)};
    // The second resolve reuses the upload without asking the table again, so the lookup count
    // stays at 1.
    EXPECT_EQ(renderer_->resolve_texture(1000000, state_), 1000000u);
    EXPECT_EQ(renderer_->resolve_texture(1000000, state_), 1000000u);
    EXPECT_EQ(tables_.image_lookups[1000000], 1);
    const SceneTexture* texture = renderer_->scene_texture(1000000);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->version, 1u);
    EXPECT_EQ(texture->texture.desc().mip_levels, 1u);  // a side of 1
}

TEST_F(SceneTextures, UnknownIdsDrawWithoutTexture) {
    // Ids found in neither table resolve to 0, the white texture, and so do ids resolved through a
    // state with no texture source.
    EXPECT_EQ(renderer_->resolve_texture(77, state_), 0u);
    NativeState without_tables;
    EXPECT_EQ(renderer_->resolve_texture(77, without_tables), 0u);
    EXPECT_EQ(renderer_->scene_texture(77), nullptr);
}

TEST_F(SceneTextures, ADroppedImageReferredToAgainDrawsWithoutTexture) {
    tables_.images[1000001] = {1, 1, filled(1, 1, 50)};
    EXPECT_EQ(renderer_->resolve_texture(1000001, state_), 1000001u);
    // Gone from the table, its texture still draws until it is dropped.
    tables_.images.erase(1000001);
    EXPECT_EQ(renderer_->resolve_texture(1000001, state_), 1000001u);
    renderer_->drop_texture(1000001);
    EXPECT_EQ(renderer_->scene_texture(1000001), nullptr);
    // Once dropped, the id is looked up again, misses the table and falls back to 0.
    EXPECT_EQ(renderer_->resolve_texture(1000001, state_), 0u);
    renderer_->drop_texture(1000001);  // again: nothing to drop
}

TEST_F(SceneTextures, A300By200CanvasHasNineLevels) {
    tables_.canvases[2] = {300, 200, filled(300, 200, 9), 2};
    EXPECT_EQ(renderer_->resolve_texture(2, state_), 2u);
    const SceneTexture* texture = renderer_->scene_texture(2);
    ASSERT_NE(texture, nullptr);
    // There is one level per halving of the longer side down to 1: 300, 150, 75, 37, 18, 9, 4, 2,
    // 1.
    EXPECT_EQ(texture->texture.desc().mip_levels, 9u);
}

TEST_F(SceneTextures, TexturesOverTheDeviceLimitAreRefusedEveryTime) {
    // The canvas below is one texel wider than the device allows.
    const uint32_t limit = renderer_->device_limits().max_texture_dimension_2d;
    ASSERT_GT(limit, 0u);
    tables_.canvases[3] = {limit + 1, 1, filled(limit + 1, 1, 1), 2};
    const std::string line = "картинка 3: " + std::to_string(limit + 1) + "×1 — пропущена (предел видеокарты " +
                             std::to_string(limit) + ")\n";
    // Running twice shows the refusal is checked on every resolve: the message prints each time
    // and no texture is ever stored.
    for (int i = 0; i < 2; ++i) {
        ::testing::internal::CaptureStderr();
        // The id stays, so the shader keeps the texture's alpha handling; the
        // draw samples the white texture.
        EXPECT_EQ(renderer_->resolve_texture(3, state_), 3u);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), line);
    }
    EXPECT_EQ(renderer_->scene_texture(3), nullptr);
}

TEST_F(SceneTextures, TooFewPixelsAreRefusedAndKeepTheOldTexture) {
    renderer_->upload_texture(8, 2, 2, filled(2, 2, 60), 5);
    ::testing::internal::CaptureStderr();
    // Data for 2×1 offered as 2×2 is refused with a message, and the version 5 upload stays.
    renderer_->upload_texture(8, 2, 2, filled(2, 1, 70), 6);
    // rfind from position 0 checks that the captured output begins with the message.
    EXPECT_EQ(::testing::internal::GetCapturedStderr().rfind("картинка 8: 2×2 — пропущена", 0), 0u);
    const SceneTexture* texture = renderer_->scene_texture(8);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->version, 5u);
    EXPECT_EQ(texels(*texture), filled(2, 2, 60));
}

TEST_F(SceneTextures, ACanvasDrawnTwiceInOneFrameIsLookedUpOnce) {
    tables_.canvases[4] = {2, 2, filled(2, 2, 80), 2};
    // Geometry 1 is 33 floats, three vertices of eleven floats each, forming one triangle.
    renderer_->update_geometry(PendingGeometry{1, std::vector<float>(33, 0.0f), {0, 1, 2}});
    // Two draw records of 40 floats each: float 0 holds the geometry id and float 26 the texture
    // id.
    std::vector<float> draws(80, 0.0f);
    for (size_t r = 0; r < 2; ++r) {
        draws[r * 40 + 0] = 1;   // geometry
        draws[r * 40 + 26] = 4;  // texture
    }
    // Both records name canvas 4, so they form one batch ending at record 2, and the canvas is
    // looked up only once.
    std::vector<DrawBatch> batches = build_draw_batches(*renderer_, draws, state_, {0, 0, 0});
    EXPECT_EQ(tables_.canvas_lookups[4], 1);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].texture_id, 4u);
    EXPECT_EQ(batches[0].end, 2u);
}

TEST_F(SceneTextures, DroppingReleasesAndTheMemoryFiguresFollow) {
    tables_.canvases[1] = {10, 5, filled(10, 5, 1), 2};
    tables_.images[1000000] = {4, 4, filled(4, 4, 1)};
    renderer_->resolve_texture(1, state_);
    renderer_->resolve_texture(1000000, state_);
    renderer_->update_geometry(PendingGeometry{1, std::vector<float>(33, 0.0f), {0, 1, 2}});
    // texture_bytes counts width × height × 4 per texture: 4 for white, 200 for the 10×5 canvas
    // and 64 for the 4×4 image, 268 in all.
    TextureMemoryStats stats = texture_memory_stats(*renderer_);
    EXPECT_EQ(stats.textures, 3u);  // with the white texture
    EXPECT_EQ(stats.texture_bytes, 4u + 10 * 5 * 4 + 4 * 4 * 4);
    EXPECT_EQ(stats.geometries, 1u);
    renderer_->drop_texture(1);
    stats = texture_memory_stats(*renderer_);
    EXPECT_EQ(stats.textures, 2u);
    EXPECT_EQ(stats.texture_bytes, 4u + 4 * 4 * 4);
}

}  // namespace
}  // namespace qz
