#pragma once
// Render pipelines: a linked program, vertex buffer layouts, and the fixed
// state WebGPU bakes into a pipeline (blend, depth, bias, culling, sample
// count). In GL the layouts become a vertex array object and the state is
// applied when a pass sets the pipeline. Bind group layouts and pipeline
// layouts have no GL counterpart: the shaders fix their binding points.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "gpu/format.h"
#include "gpu/gl_name.h"
#include "gpu/shader.h"
#include "gpu/texture.h"

namespace qz::gpu {

enum class VertexFormat : uint8_t { float32x2, float32x3, float32x4 };
enum class VertexStepMode : uint8_t { vertex, instance };

struct VertexAttribute {
    VertexFormat format = VertexFormat::float32x4;
    uint32_t offset = 0;
    uint32_t location = 0;
};

struct VertexBufferLayout {
    uint32_t stride = 0;
    VertexStepMode step = VertexStepMode::vertex;
    std::vector<VertexAttribute> attributes;
};

enum class BlendFactor : uint8_t {
    zero, one, src, one_minus_src, src_alpha, one_minus_src_alpha,
    dst, one_minus_dst, dst_alpha, one_minus_dst_alpha,
};
enum class BlendOperation : uint8_t { add, subtract, reverse_subtract, min, max };

struct BlendComponent {
    BlendFactor src = BlendFactor::one;
    BlendFactor dst = BlendFactor::zero;
    BlendOperation operation = BlendOperation::add;
};

struct BlendState {
    BlendComponent color;
    BlendComponent alpha;
};

// One / one minus source alpha for colour and alpha: drawing premultiplied
// colour over what is there.
inline BlendState premultiplied_blend() {
    const BlendComponent over{BlendFactor::one, BlendFactor::one_minus_src_alpha, BlendOperation::add};
    return BlendState{over, over};
}

struct DepthState {
    bool write = true;
    CompareFunction compare = CompareFunction::less;
    int32_t bias = 0;              // constant, in units of the depth format
    float bias_slope_scale = 0.0f;
};

enum class CullMode : uint8_t { none, front, back };
enum class Topology : uint8_t { triangle_list, triangle_strip };

struct RenderPipelineDesc {
    std::shared_ptr<const Program> program;
    std::vector<VertexBufferLayout> buffers;
    std::optional<TextureFormat> color_format;  // none: depth only
    std::optional<BlendState> blend;             // none: no blending
    std::optional<DepthState> depth;             // none: no depth attachment
    CullMode cull = CullMode::none;
    Topology topology = Topology::triangle_list;
    uint32_t sample_count = 1;
    const char* label = nullptr;
};

class RenderPipeline {
public:
    RenderPipeline() = default;
    explicit RenderPipeline(RenderPipelineDesc desc);

    const RenderPipelineDesc& desc() const { return desc_; }
    GlName vertex_array() const { return vertex_array_.name(); }
    // Applies the program, vertex array and fixed state (render passes call it).
    void apply() const;

private:
    RenderPipelineDesc desc_;
    GlObject vertex_array_;
};

}  // namespace qz::gpu
