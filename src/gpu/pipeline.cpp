/*
 * Builds the GL side of a render pipeline and replays its fixed state. The constructor turns the
 * descriptor's vertex buffer layouts into one vertex array object, with layout index N becoming
 * binding point N, so a render pass later attaches buffers by slot to that array. apply() sets the
 * program, vertex array, blend, depth, bias and culling on the current context each time a pass
 * sets the pipeline. Because GL state is global, blend, depth, polygon offset and culling are each
 * either enabled with their settings or disabled, so none of them carries over from the previous
 * pipeline.
 */
#include "gpu/pipeline.h"

#include <epoxy/gl.h>

#include <cstring>

#include "gpu/gl_compare.h"

namespace qz::gpu {

namespace {

void delete_vertex_array(GlName name) { glDeleteVertexArrays(1, &name); }

// The attribute type given to GL is always GL_FLOAT, so only the component count varies; for
// example, float32x3 gives 3.
GLint component_count(VertexFormat format) {
    switch (format) {
        case VertexFormat::float32x2: return 2;
        case VertexFormat::float32x3: return 3;
        case VertexFormat::float32x4: return 4;
    }
    return 4;
}

GLenum gl_factor(BlendFactor factor) {
    switch (factor) {
        case BlendFactor::zero: return GL_ZERO;
        case BlendFactor::one: return GL_ONE;
        case BlendFactor::src: return GL_SRC_COLOR;
        case BlendFactor::one_minus_src: return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::src_alpha: return GL_SRC_ALPHA;
        case BlendFactor::one_minus_src_alpha: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::dst: return GL_DST_COLOR;
        case BlendFactor::one_minus_dst: return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::dst_alpha: return GL_DST_ALPHA;
        case BlendFactor::one_minus_dst_alpha: return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

GLenum gl_operation(BlendOperation operation) {
    switch (operation) {
        case BlendOperation::add: return GL_FUNC_ADD;
        case BlendOperation::subtract: return GL_FUNC_SUBTRACT;
        case BlendOperation::reverse_subtract: return GL_FUNC_REVERSE_SUBTRACT;
        case BlendOperation::min: return GL_MIN;
        case BlendOperation::max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

}  // namespace

RenderPipeline::RenderPipeline(RenderPipelineDesc desc) : desc_(std::move(desc)) {
    GlName name = 0;
    // Creating with DSA makes the array object exist at once, so its attributes can be configured
    // by name without binding it.
    glCreateVertexArrays(1, &name);
    vertex_array_ = GlObject(name, delete_vertex_array);
    for (size_t slot = 0; slot < desc_.buffers.size(); ++slot) {
        const VertexBufferLayout& layout = desc_.buffers[slot];
        auto binding = static_cast<GLuint>(slot);
        for (const VertexAttribute& attribute : layout.attributes) {
            glEnableVertexArrayAttrib(name, attribute.location);
            // The offset is relative to the start of each vertex in the buffer bound at this
            // layout's slot; normalisation is off because the data is already float.
            glVertexArrayAttribFormat(name, attribute.location, component_count(attribute.format), GL_FLOAT,
                                      GL_FALSE, attribute.offset);
            glVertexArrayAttribBinding(name, attribute.location, binding);
        }
        // A divisor of 1 advances the attribute once per instance, and 0 advances it once per
        // vertex. The stride is not set here: the render pass supplies it when it binds buffers to
        // this array.
        glVertexArrayBindingDivisor(name, binding, layout.step == VertexStepMode::instance ? 1 : 0);
    }
    if (desc_.label != nullptr)
        glObjectLabel(GL_VERTEX_ARRAY, name, static_cast<GLsizei>(std::strlen(desc_.label)), desc_.label);
}

void RenderPipeline::apply() const {
    // A pipeline without a program unbinds any program rather than keeping the previous one.
    glUseProgram(desc_.program ? desc_.program->name() : 0);
    glBindVertexArray(vertex_array_.name());

    if (desc_.blend) {
        const BlendState& blend = *desc_.blend;
        glEnable(GL_BLEND);
        glBlendFuncSeparate(gl_factor(blend.color.src), gl_factor(blend.color.dst), gl_factor(blend.alpha.src),
                            gl_factor(blend.alpha.dst));
        glBlendEquationSeparate(gl_operation(blend.color.operation), gl_operation(blend.alpha.operation));
    } else {
        glDisable(GL_BLEND);
    }
    // The layer offers no colour mask, so colour writes are switched fully on each time.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    if (desc_.depth) {
        const DepthState& depth = *desc_.depth;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(gl_compare(depth.compare));
        glDepthMask(depth.write ? GL_TRUE : GL_FALSE);
        // Polygon offset is turned on only when either term is non-zero; bias 0 with slope 0.0
        // turns it off, so an earlier pipeline's offset does not linger.
        if (depth.bias != 0 || depth.bias_slope_scale != 0.0f) {
            // WebGPU's constant bias and slope scale are GL's units and factor.
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(depth.bias_slope_scale, static_cast<float>(depth.bias));
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    } else {
        glDisable(GL_DEPTH_TEST);
        // The mask is lowered as well, matching a pipeline with no depth; a pass raises it again
        // before a depth clear.
        glDepthMask(GL_FALSE);
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    if (desc_.cull == CullMode::none) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        // front culls front faces; any other non-none value culls back faces.
        glCullFace(desc_.cull == CullMode::front ? GL_FRONT : GL_BACK);
    }
    // WebGPU's default: counter-clockwise triangles face the viewer.
    glFrontFace(GL_CCW);
    if (desc_.sample_count > 1) glEnable(GL_MULTISAMPLE);
}

}  // namespace qz::gpu
