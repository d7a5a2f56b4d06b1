#pragma once
// Render passes: attachments with load and store operations, optional
// multisample resolve, and the draw verbs. A pass builds a framebuffer
// object over its attachments when it begins; ending it resolves the
// multisampled colour into the resolve target (a blit) and drops what the
// store operations discard (glInvalidateNamedFramebufferData).

#include <array>
#include <cstdint>
#include <optional>

#include "gpu/bind_group.h"
#include "gpu/buffer.h"
#include "gpu/gl_name.h"
#include "gpu/pipeline.h"
#include "gpu/texture.h"

namespace qz::gpu {

enum class LoadOp : uint8_t { clear, load };
enum class StoreOp : uint8_t { store, discard };

struct ColorAttachment {
    TextureView view;
    std::optional<TextureView> resolve_target;
    LoadOp load = LoadOp::clear;
    StoreOp store = StoreOp::store;
    std::array<double, 4> clear_value{0.0, 0.0, 0.0, 1.0};
};

struct DepthAttachment {
    TextureView view;
    LoadOp load = LoadOp::clear;
    StoreOp store = StoreOp::store;
    float clear_value = 1.0f;
};

struct RenderPassDesc {
    const char* label = nullptr;
    std::optional<ColorAttachment> color;
    std::optional<DepthAttachment> depth;
    // When set, the pass changes only the texels of this area of its
    // attachments: its clears, draws and resolve alike.
    std::optional<TextureArea> area;
};

class RenderPass {
public:
    explicit RenderPass(const RenderPassDesc& desc);
    ~RenderPass();
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    void set_pipeline(const RenderPipeline& pipeline);
    void set_bind_group(const BindGroup& group);
    void set_vertex_buffer(uint32_t slot, const Buffer& buffer, uint64_t offset = 0);
    void set_index_buffer(const Buffer& buffer);  // 32-bit indices
    void draw(uint32_t vertex_count, uint32_t instance_count = 1, uint32_t first_vertex = 0,
              uint32_t first_instance = 0);
    void draw_indexed(uint32_t index_count, uint32_t instance_count = 1, uint32_t first_index = 0,
                      int32_t base_vertex = 0, uint32_t first_instance = 0);
    void end();

    uint32_t draw_calls() const { return draw_calls_; }

private:
    void bind_vertex_buffers();

    RenderPassDesc desc_;
    GlObject framebuffer_;
    const RenderPipeline* pipeline_ = nullptr;
    struct VertexBinding {
        GlName buffer = 0;
        uint64_t offset = 0;
    };
    std::array<VertexBinding, 4> vertex_buffers_{};
    GlName index_buffer_ = 0;
    GlName bound_array_ = 0;
    bool vertex_buffers_dirty_ = true;
    uint32_t draw_calls_ = 0;
    bool ended_ = false;
};

}  // namespace qz::gpu
