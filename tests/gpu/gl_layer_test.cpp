// The GL layer under Xvfb: passes, resolves, uploads, read-back, shader
// errors and the error callback.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "gl_window.h"
#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/device.h"
#include "gpu/pipeline.h"
#include "gpu/render_pass.h"
#include "gpu/shader.h"
#include "gpu/staging.h"
#include "gpu/texture.h"

namespace qz::gpu {
namespace {

// All tests share one 64 × 64 window and one device, made once for the suite. Each error the
// device reports is appended to errors_, which is emptied before every test, so a test that
// expects no errors checks that it is still empty.
class GlLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = new test::GlWindow(64, 64);
        ASSERT_NE(window_->get(), nullptr) << SDL_GetError();
        auto context = request_context(window_->get());
        ASSERT_TRUE(context.ok()) << context.error();
        auto device = Device::create(std::move(context).value());
        ASSERT_TRUE(device.ok()) << device.error();
        // The device is taken out of its owner and held as a raw pointer, and TearDownTestSuite
        // deletes it before the window it was made for.
        device_ = std::move(device).value().release();
        device_->set_error_handler([](const GpuError& error) { errors_.push_back(error); });
    }
    static void TearDownTestSuite() {
        delete device_;
        delete window_;
    }
    void SetUp() override { errors_.clear(); }

    // A colour texture that passes can draw into, copies can read from and shaders can sample;
    // samples above 1 make it multisampled.
    static Texture colour_texture(uint32_t width, uint32_t height, uint32_t samples = 1) {
        TextureDesc desc;
        desc.width = width;
        desc.height = height;
        desc.sample_count = samples;
        desc.usage = texture_render_attachment | texture_copy_src | texture_binding;
        return Texture(desc);
    }

    // Reads texel (x, y) from tightly packed four-byte texels in rows of width. For (7, 3) in an
    // 8-wide image that is byte 4 × (3 × 8 + 7) = 124.
    static std::array<uint8_t, 4> pixel(const std::vector<std::byte>& bytes, uint32_t width, uint32_t x, uint32_t y) {
        std::array<uint8_t, 4> out{};
        std::memcpy(out.data(), bytes.data() + 4 * (static_cast<size_t>(y) * width + x), 4);
        return out;
    }

    static inline test::GlWindow* window_ = nullptr;
    static inline Device* device_ = nullptr;
    static inline std::vector<GpuError> errors_;
};

using Rgba = std::array<uint8_t, 4>;

// These limits are minimums that later tests rely on. The adapter name and whether resets are
// reported are recorded as test properties.
TEST_F(GlLayer, ReportsTheLimitsAndTheAdapter) {
    EXPECT_GE(device_->limits().max_texture_dimension_2d, 2048u);
    EXPECT_GE(device_->limits().max_samples, 4u);
    EXPECT_GE(device_->limits().max_vertex_attributes, 14u);
    EXPECT_FALSE(device_->adapter_name().empty());
    RecordProperty("adapter", device_->adapter_name());
    RecordProperty("reset_notification", device_->has_reset_notification() ? "yes" : "no");
}

TEST_F(GlLayer, AClearedTargetReadsBackItsLinearBytes) {
    Texture target = colour_texture(8, 4);
    {
        RenderPassDesc desc;
        desc.color = ColorAttachment{target.view(), std::nullopt, LoadOp::clear, StoreOp::store, {0.5, 0.25, 1.0, 1.0}};
        // The pass has done its clear and store by the time it is destroyed at the closing brace,
        // so the read-back below sees them.
        RenderPass pass(desc);
    }
    std::vector<std::byte> bytes = read_texture(target);
    ASSERT_EQ(bytes.size(), 8u * 4 * 4);
    // 0.5 stays 128: no sRGB conversion on write.
    EXPECT_EQ(pixel(bytes, 8, 7, 3), (Rgba{128, 64, 255, 255}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GlLayer, AMultisampledPassResolvesIntoItsTarget) {
    Texture msaa = colour_texture(16, 16, 4);
    Texture resolved = colour_texture(16, 16);
    TextureDesc depth_desc;
    depth_desc.width = 16;
    depth_desc.height = 16;
    depth_desc.sample_count = 4;
    depth_desc.format = TextureFormat::Depth32Float;
    depth_desc.usage = texture_render_attachment | texture_binding;
    Texture depth(depth_desc);
    {
        RenderPassDesc desc;
        desc.color =
            ColorAttachment{msaa.view(), resolved.view(), LoadOp::clear, StoreOp::discard, {1.0, 0.0, 0.0, 1.0}};
        desc.depth = DepthAttachment{depth.view(), LoadOp::clear, StoreOp::discard, 1.0f};
        RenderPass pass(desc);
    }
    EXPECT_EQ(pixel(read_texture(resolved), 16, 5, 9), (Rgba{255, 0, 0, 255}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GlLayer, RowsOfAnyPitchUploadAndReadBackPacked) {
    TextureDesc desc;
    desc.width = 3;
    desc.height = 2;
    desc.usage = texture_binding | texture_copy_dst;
    Texture texture(desc);
    // Rows of 5 texels, of which the first 3 are the image.
    std::vector<uint8_t> rows(5 * 4 * 2, 0);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            for (uint32_t c = 0; c < 4; ++c) rows[(y * 5 + x) * 4 + c] = static_cast<uint8_t>(10 * y + x + c);
    // The pitch is 5 texels × 4 bytes = 20 bytes. Only a 3 × 2 region at (0, 0) is written, and
    // read_texture returns rows of 3 × 4 = 12 bytes.
    texture.write(std::as_bytes(std::span<const uint8_t>(rows)), 20, 0, 0, 3, 2);
    std::vector<std::byte> bytes = read_texture(texture);
    ASSERT_EQ(bytes.size(), 3u * 2 * 4);
    // Texel (2, 1) holds 10 × 1 + 2 + c for c from 0 to 3, which is 12 to 15.
    EXPECT_EQ(pixel(bytes, 3, 2, 1), (Rgba{12, 13, 14, 15}));
    EXPECT_EQ(pixel(bytes, 3, 0, 0), (Rgba{0, 1, 2, 3}));
}

TEST_F(GlLayer, BgraTexturesKeepTheirByteOrder) {
    TextureDesc desc;
    desc.format = TextureFormat::Bgra8Unorm;
    desc.usage = texture_binding | texture_copy_dst;
    Texture texture(desc);
    const std::array<uint8_t, 4> bgra{10, 20, 30, 40};
    // The bytes come back in the order they were written, with red and blue not swapped.
    texture.write(std::as_bytes(std::span<const uint8_t>(bgra)), 4, 0, 0, 1, 1);
    EXPECT_EQ(pixel(read_texture(texture), 1, 0, 0), (Rgba{10, 20, 30, 40}));
}

TEST_F(GlLayer, StagingRangesAreAlignedAndCopyIntoTextures) {
    StagingArea staging(1024);
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    desc.usage = texture_binding | texture_copy_dst;
    Texture texture(desc);
    auto first = staging.allocate(3, 1);
    auto second = staging.allocate(16, 256);
    ASSERT_TRUE(first && second);
    // The second range is aligned to 256 even though the first takes only 3 bytes.
    EXPECT_EQ(second->offset % 256, 0u);
    for (size_t i = 0; i < 16; ++i) second->bytes[i] = static_cast<std::byte>(i);
    // Rows of 8 bytes hold two texels each, so texel (1, 1) is bytes 12 to 15 of the range.
    staging.copy_to_texture(*second, 8, texture, 0, 0, 2, 2);
    staging.close();
    EXPECT_FALSE(staging.allocate(4, 4).has_value());  // closed during a submission
    device_->submit();
    device_->poll(true);
    // Reopening after the wait lets ranges come from the returned chunk again, starting at offset
    // 0.
    staging.reopen();
    auto again = staging.allocate(4, 4);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->offset, 0u);  // the chunk came back once the GPU was done
    EXPECT_EQ(staging.chunk_count(), 1u);
    EXPECT_EQ(pixel(read_texture(texture), 2, 1, 1), (Rgba{12, 13, 14, 15}));
    // A range larger than a chunk gets a chunk of its own.
    auto large = staging.allocate(4096, 256);
    ASSERT_TRUE(large.has_value());
    EXPECT_EQ(large->bytes.size(), 4096u);
}

TEST_F(GlLayer, StagingChunksGrowAsTheyAreNeeded) {
    StagingArea staging(1024, 4096);
    EXPECT_EQ(staging.chunk_count(), 0u) << "nothing is made before the first range";
    // Each range below fits no chunk made before it: the new chunk is 1024
    // bytes, then twice the largest, up to 4096, or the range's own size.
    const std::vector<std::pair<uint64_t, uint64_t>> ranges = {
        {1000, 1024}, {1500, 2048}, {3000, 4096}, {4000, 4096}, {9000, 9216}};
    for (const auto& [size, chunk] : ranges) {
        auto range = staging.allocate(size, 256);
        ASSERT_TRUE(range.has_value()) << size;
        EXPECT_EQ(range->bytes.size(), size);
        // The last chunk is the one the range needed. 1000 takes the first 1024; 1500 cannot fit
        // in the 24 bytes left and gets 2048; 3000 gets 4096; 4000 stays at the 4096 cap; 9000
        // gets a 9216-byte chunk of its own.
        EXPECT_EQ(staging.chunk_size(staging.chunk_count() - 1), chunk) << size;
    }
    EXPECT_EQ(staging.chunk_count(), ranges.size());
    // A small range fits the room left in an earlier chunk.
    ASSERT_TRUE(staging.allocate(500, 256).has_value());
    EXPECT_EQ(staging.chunk_count(), ranges.size());
}

// One frame's submission of the staging area, waited for.
void submit_staging(StagingArea& staging, Device& device) {
    staging.close();
    device.submit();
    device.poll(true);
    staging.reopen();
}

TEST_F(GlLayer, StagingChunksPastTheirBoundGoBackOnceAFrameNoLongerNeedsThem) {
    // A first and largest chunk of 4096 bytes, with a third argument that sets how many bytes may
    // stay held before idle chunks are given back.
    StagingArea staging(4096, 4096, 8192);
    // A range larger than the largest chunk gets a chunk of its own, which
    // stays while frames use it and takes another such range.
    ASSERT_TRUE(staging.allocate(100000, 256).has_value());
    submit_staging(staging, *device_);
    staging.give_back_spare_chunks();
    // The 90000-byte range reuses the 100000-byte chunk, so there is still only one chunk.
    ASSERT_TRUE(staging.allocate(90000, 256).has_value());
    submit_staging(staging, *device_);
    staging.give_back_spare_chunks();
    EXPECT_EQ(staging.chunk_count(), 1u);
    // A small range does not come from it; the first frame without such a
    // range gives it back.
    ASSERT_TRUE(staging.allocate(500, 256).has_value());
    // 500 bytes get a new 4096-byte chunk instead of room in the huge one.
    EXPECT_EQ(staging.chunk_count(), 2u);
    staging.give_back_spare_chunks();
    // The huge chunk went unused in this frame and is given back.
    ASSERT_EQ(staging.chunk_count(), 1u);
    EXPECT_EQ(staging.chunk_size(0), 4096u);

    // Past the kept bytes, the chunks that a frame left idle go until the
    // rest fit; those the frame used stay.
    submit_staging(staging, *device_);
    // The first 4000-byte range fits the kept 4096-byte chunk; the other two need a new chunk
    // each.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(staging.allocate(4000, 256).has_value());
    submit_staging(staging, *device_);
    staging.give_back_spare_chunks();
    EXPECT_EQ(staging.chunk_count(), 3u);  // 12288 bytes, all used in that frame
    ASSERT_TRUE(staging.allocate(3000, 256).has_value());
    staging.give_back_spare_chunks();
    // This frame used one of the three chunks. Giving back one idle chunk leaves 8192 bytes, which
    // fits the bound, so two remain.
    EXPECT_EQ(staging.chunk_count(), 2u);

    // Once more a huge range: kept for the frame that used it, given back
    // at the next.
    submit_staging(staging, *device_);
    ASSERT_TRUE(staging.allocate(100000, 256).has_value());
    submit_staging(staging, *device_);
    staging.give_back_spare_chunks();
    EXPECT_EQ(staging.chunk_count(), 3u);
    staging.give_back_spare_chunks();
    // The first call after the frame that used the huge chunk keeps it; the second, with no use in
    // between, gives it back.
    EXPECT_EQ(staging.chunk_count(), 2u);
}

// The corners (-1, 0), (1, 0), (0, 1) run counter-clockwise with y up and cover the upper half of
// the target. The fragment shader below paints front faces red and back faces green.
constexpr std::string_view triangle_vertex = R"(#version 450 core
void main() {
    const vec2 corners[3] = vec2[3](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(0.0, 1.0));
    gl_Position = vec4(corners[gl_VertexID], 0.5, 1.0);
}
)";
constexpr std::string_view facing_fragment = R"(#version 450 core
layout(location = 0) out vec4 colour;
void main() { colour = gl_FrontFacing ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0); }
)";

// Compiles both stages and links them under the label t. Any failure is recorded as a non-fatal
// test failure and returns nullptr, so callers check the pointer.
std::shared_ptr<const Program> link_program(std::string_view vertex_text, std::string_view fragment_text) {
    auto vertex = ShaderModule::compile(ShaderStage::vertex, std::span<const std::string_view>(&vertex_text, 1), "t");
    EXPECT_TRUE(vertex.ok()) << vertex.error();
    auto fragment =
        ShaderModule::compile(ShaderStage::fragment, std::span<const std::string_view>(&fragment_text, 1), "t");
    EXPECT_TRUE(fragment.ok()) << fragment.error();
    if (!vertex || !fragment) return nullptr;
    auto program = Program::link(*vertex, &fragment.value(), "t");
    EXPECT_TRUE(program.ok()) << program.error();
    return program ? program.value() : nullptr;
}

// The whole target as a pass's colour, cleared to `colour` and kept.
ColorAttachment cleared_to(const Texture& target, std::array<double, 4> colour) {
    return ColorAttachment{target.view(), std::nullopt, LoadOp::clear, StoreOp::store, colour};
}

// A pipeline of the program onto 8-bit RGBA targets.
RenderPipeline pipeline_of(std::shared_ptr<const Program> program, CullMode cull = CullMode::none) {
    RenderPipelineDesc desc;
    desc.program = std::move(program);
    desc.color_format = TextureFormat::Rgba8Unorm;
    desc.cull = cull;
    return RenderPipeline(desc);
}

TEST_F(GlLayer, ClipSpaceUpIsRowZeroAndCounterClockwiseFacesTheViewer) {
    auto program = link_program(triangle_vertex, facing_fragment);
    ASSERT_TRUE(program);
    RenderPipeline pipeline = pipeline_of(program);
    Texture target = colour_texture(16, 16);
    {
        RenderPassDesc desc;
        desc.color = cleared_to(target, {0, 0, 0, 1});
        RenderPass pass(desc);
        pass.set_pipeline(pipeline);
        pass.draw(3);
        EXPECT_EQ(pass.draw_calls(), 1u);
    }
    std::vector<std::byte> bytes = read_texture(target);
    // Row 5 lies above the middle row 8, where clip-space y is positive.
    EXPECT_EQ(pixel(bytes, 16, 8, 5), (Rgba{255, 0, 0, 255}));  // upper half, front face
    EXPECT_EQ(pixel(bytes, 16, 8, 12), (Rgba{0, 0, 0, 255}));   // lower half untouched
    EXPECT_TRUE(errors_.empty());
}

// An area counts from the top-left texel, like the rows of every target, and
// limits the clear, the draws and what follows the pass not at all.
TEST_F(GlLayer, APassLimitedToAnAreaChangesOnlyItsTexels) {
    auto program = link_program(triangle_vertex, facing_fragment);
    ASSERT_TRUE(program);
    RenderPipeline pipeline = pipeline_of(program);
    Texture target = colour_texture(16, 16);
    RenderPassDesc blue;
    blue.color = cleared_to(target, {0, 0, 1, 1});
    // The whole target is first cleared blue, so texels outside the later area can be checked
    // against it.
    RenderPass(blue).end();
    {
        // Columns 2 to 5 of rows 1 to 10: the upper rows get the triangle
        // over the clear, the lower ones only the clear.
        RenderPassDesc desc;
        desc.color = cleared_to(target, {1, 1, 1, 1});
        desc.area = TextureArea{2, 1, 4, 10};
        RenderPass pass(desc);
        pass.set_pipeline(pipeline);
        pass.draw(3);
    }
    const std::vector<std::byte> bytes = read_texture(target);
    const Rgba blue_texel{0, 0, 255, 255}, white{255, 255, 255, 255};
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 1 && y < 11;
            // The triangle covers parts of rows 0 to 7.
            if (!inside) {
                ASSERT_EQ(pixel(bytes, 16, x, y), blue_texel) << x << ", " << y;
            }
            if (inside && y >= 8) {
                ASSERT_EQ(pixel(bytes, 16, x, y), white) << x << ", " << y;
            }
        }
    }
    // Row 7's centre is at clip y 1 − 7.5 / 8 = 0.0625, where the triangle spans x −0.9375 to
    // 0.9375, so column 4 is red. At row 1, clip y is 0.8125 and the span is only −0.1875 to
    // 0.1875, so column 2 stays white.
    EXPECT_EQ(pixel(bytes, 16, 4, 7), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(pixel(bytes, 16, 2, 1), white);
    // A pass after it is not limited.
    {
        RenderPassDesc desc;
        desc.color = cleared_to(target, {0, 1, 0, 1});
        RenderPass pass(desc);
    }
    // Texel (15, 15) lies outside the earlier area, so turning green shows the limit did not carry
    // over.
    EXPECT_EQ(pixel(read_texture(target), 16, 15, 15), (Rgba{0, 255, 0, 255}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GlLayer, BackFaceCullingDropsClockwiseTriangles) {
    // The same corners in the order (-1, 0), (0, 1), (1, 0) run clockwise, so the triangle faces
    // away.
    constexpr std::string_view clockwise = R"(#version 450 core
void main() {
    const vec2 corners[3] = vec2[3](vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(1.0, 0.0));
    gl_Position = vec4(corners[gl_VertexID], 0.5, 1.0);
}
)";
    auto program = link_program(clockwise, facing_fragment);
    ASSERT_TRUE(program);
    Texture target = colour_texture(16, 16);
    for (CullMode cull : {CullMode::none, CullMode::back}) {
        RenderPipeline pipeline = pipeline_of(program, cull);
        {
            RenderPassDesc desc;
            desc.color = cleared_to(target, {0, 0, 0, 1});
            RenderPass pass(desc);
            pass.set_pipeline(pipeline);
            pass.draw(3);
        }
        // Without culling the back face is drawn green; culling back faces leaves the black clear.
        Rgba expected = cull == CullMode::none ? Rgba{0, 255, 0, 255} : Rgba{0, 0, 0, 255};
        EXPECT_EQ(pixel(read_texture(target), 16, 8, 5), expected);
    }
}

TEST_F(GlLayer, ABrokenShaderIsAnErrorCarryingTheDriversLog) {
    constexpr std::string_view broken = "#version 450 core\nvoid main() { gl_Position = vec4(undeclared_name); }\n";
    auto module = ShaderModule::compile(ShaderStage::vertex, std::span<const std::string_view>(&broken, 1), "broken");
    ASSERT_FALSE(module.ok());
    // The message starts with a prefix naming the module's label and carries the driver's log,
    // which mentions the unknown identifier.
    EXPECT_NE(module.error().find("шейдер broken: "), std::string::npos);
    EXPECT_NE(module.error().find("undeclared_name"), std::string::npos) << module.error();
}

TEST_F(GlLayer, ALinkFailureIsAnErrorCarryingTheDriversLog) {
    constexpr std::string_view vertex_text =
        "#version 450 core\nout vec3 only_here;\nvoid main() { only_here = vec3(1); gl_Position = vec4(0); }\n";
    constexpr std::string_view fragment_text =
        "#version 450 core\nin vec4 missing;\nlayout(location = 0) out vec4 c;\nvoid main() { c = missing; }\n";
    auto vertex = ShaderModule::compile(ShaderStage::vertex, std::span<const std::string_view>(&vertex_text, 1), "v");
    auto fragment =
        ShaderModule::compile(ShaderStage::fragment, std::span<const std::string_view>(&fragment_text, 1), "f");
    // The fragment stage reads missing, which the vertex stage never writes, so each stage
    // compiles on its own but the link fails.
    ASSERT_TRUE(vertex.ok() && fragment.ok());
    auto program = Program::link(*vertex, &fragment.value(), "mismatch");
    ASSERT_FALSE(program.ok());
    EXPECT_NE(program.error().find("программа mismatch: "), std::string::npos);
    // The driver's log must follow the prefix, so the message is longer than the prefix alone.
    EXPECT_GT(program.error().size(), std::string("программа mismatch: ").size());
}

TEST_F(GlLayer, ARefusedCallReachesTheErrorHandlerAsAValidationError) {
    TextureDesc desc;
    desc.width = device_->limits().max_texture_dimension_2d * 2;
    // Twice the largest allowed side is refused. With no error scope open, the refusal goes to the
    // handler set in SetUpTestSuite.
    Texture too_wide(desc);
    ASSERT_FALSE(errors_.empty());
    EXPECT_EQ(errors_.front().kind, GpuErrorKind::validation);
    EXPECT_FALSE(errors_.front().message.empty());
}

TEST_F(GlLayer, ATextureTheDriverCannotHoldIsEmptyAndItsErrorGoesToTheScopeOfItsKind) {
    // The largest side with the most samples: 4 GiB, which llvmpipe
    // refuses before it allocates anything.
    TextureDesc desc;
    desc.width = desc.height = device_->limits().max_texture_dimension_2d;
    desc.sample_count = device_->limits().max_samples;
    desc.usage = texture_render_attachment;
    device_->push_error_scope(GpuErrorKind::validation);
    // The validation scope was pushed first and is the outer one; the out-of-memory scope is
    // inner.
    device_->push_error_scope(GpuErrorKind::out_of_memory);
    Texture huge(desc);
    // Popping removes the inner scope, along with the out-of-memory error from the huge texture.
    const std::optional<GpuError> refused = device_->pop_error_scope();
    if (huge) GTEST_SKIP() << "this driver holds a " << desc.width << "² texture of " << desc.sample_count << " samples";
    EXPECT_EQ(huge.name(), 0u);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->kind, GpuErrorKind::out_of_memory);
    EXPECT_NE(refused->message.find("GL_OUT_OF_MEMORY"), std::string::npos) << refused->message;
    // A validation error passes the inner scope for the outer one.
    Texture too_wide(TextureDesc{.width = desc.width * 2});
    EXPECT_FALSE(too_wide);
    const std::optional<GpuError> refused_call = device_->pop_error_scope();
    ASSERT_TRUE(refused_call.has_value());
    EXPECT_EQ(refused_call->kind, GpuErrorKind::validation);
    EXPECT_TRUE(errors_.empty()) << errors_.front().message;
    // Both scopes have been popped, so a third pop has nothing to return.
    EXPECT_FALSE(device_->pop_error_scope().has_value()) << "no scope is left";
}

TEST_F(GlLayer, APassOverAnAttachmentThatWasNotMadeDoesNothing) {
    Texture target = colour_texture(4, 4);
    Texture samples = colour_texture(4, 4, 4);
    auto clear = [](const Texture& texture, std::array<double, 4> colour) {
        RenderPassDesc desc;
        desc.color = ColorAttachment{texture.view(), std::nullopt, LoadOp::clear, StoreOp::store, colour};
        RenderPass pass(desc);
    };
    clear(target, {0, 0, 1, 1});
    Texture missing;
    // A missing colour attachment: no clear, no resolve into the target.
    {
        RenderPassDesc desc;
        // The colour view comes from a default-made Texture, so the pass neither clears, draws nor
        // resolves, and target keeps its blue.
        desc.color = ColorAttachment{missing.view(), target.view(), LoadOp::clear, StoreOp::discard, {1, 0, 0, 1}};
        RenderPass pass(desc);
        pass.draw(3);
        EXPECT_EQ(pass.draw_calls(), 0u);
    }
    EXPECT_EQ(pixel(read_texture(target), 4, 1, 1), (Rgba{0, 0, 255, 255}));
    // A missing resolve target: the samples are cleared, nothing is resolved.
    {
        RenderPassDesc desc;
        desc.color = ColorAttachment{samples.view(), missing.view(), LoadOp::clear, StoreOp::discard, {1, 0, 0, 1}};
        RenderPass pass(desc);
    }
    // With samples present but no resolve view, the pass still runs and reports no error.
    EXPECT_TRUE(errors_.empty()) << errors_.front().message;
}

TEST_F(GlLayer, TexturesOverTheTestLimitAreRefusedWithAllTheirLevelsCounted) {
    struct Case {
        uint32_t width, mips, samples;
        uint64_t bytes;
        bool made;
    };
    // Under a limit of 1024 bytes: 16 × 16 × 4 = 1024 fits. A second level adds 8 × 8 × 4 = 256,
    // making 1280, and is refused. 8 × 8 at 4 samples is 8 × 8 × 4 × 4 = 1024 and fits, while 9 ×
    // 9 at 4 samples is 1296 and is refused.
    set_texture_byte_limit(1024);
    for (const Case& c : {Case{16, 1, 1, 1024, true}, Case{16, 2, 1, 1280, false}, Case{8, 1, 4, 1024, true},
                          Case{9, 1, 4, 1296, false}}) {
        TextureDesc desc;
        desc.width = c.width;
        desc.height = c.width;
        desc.mip_levels = c.mips;
        desc.sample_count = c.samples;
        desc.usage = texture_render_attachment | texture_binding;
        EXPECT_EQ(texture_bytes(desc), c.bytes) << c.width;
        EXPECT_EQ(static_cast<bool>(Texture(desc)), c.made) << c.width << " × " << c.mips << " levels";
    }
    // After a limit of 0 is set, a 64 × 64 texture of 16384 bytes can be made again.
    set_texture_byte_limit(0);
    EXPECT_TRUE(colour_texture(64, 64));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(GlLayer, BuffersCutOffWritesPastTheirEnd) {
    // An 8-byte buffer. The write at offset 4 has room for only 4 of its 16 bytes and the write at
    // offset 8 has none, yet the size stays 8 and no error is reported.
    Buffer buffer({8, buffer_uniform | buffer_copy_dst, "b"});
    const std::array<float, 4> values{1, 2, 3, 4};
    buffer.write(4, std::span<const float>(values));
    buffer.write(8, std::span<const float>(values));
    EXPECT_EQ(buffer.size(), 8u);
    EXPECT_TRUE(errors_.empty());
}

}  // namespace
}  // namespace qz::gpu
