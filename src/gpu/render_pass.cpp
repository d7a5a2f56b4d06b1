/*
 * Runs a render pass on GL. The constructor builds a framebuffer object over the colour and depth
 * views, binds it for drawing, sets the viewport and scissor, and performs the load clears. The
 * set_ calls record the pipeline, index buffer and vertex buffers; bind_vertex_buffers pushes
 * these into the pipeline's vertex array lazily, on the next draw. end(), which the destructor
 * also runs, resolves, invalidates discarded attachments and unbinds. Draws land in whatever draw
 * framebuffer is bound, so binding another one between construction and end() redirects them.
 */
#include "gpu/render_pass.h"

#include <epoxy/gl.h>

#include <cstring>

namespace qz::gpu {

namespace {

void delete_framebuffer(GlName name) { glDeleteFramebuffers(1, &name); }

// A layered view attaches the single layer base_layer of an array texture; otherwise the whole
// texture is attached. The mip level is always 0.
void attach(GlName framebuffer, GLenum point, const TextureView& view) {
    if (view.layered)
        glNamedFramebufferTextureLayer(framebuffer, point, view.texture, 0, static_cast<GLint>(view.base_layer));
    else
        glNamedFramebufferTexture(framebuffer, point, view.texture, 0);
}

// The draw and read buffers follow the colour attachment, so a depth-only framebuffer names no
// colour buffer for either drawing or reading.
GlObject framebuffer_over(const TextureView* color, const TextureView* depth) {
    GlName name = 0;
    glCreateFramebuffers(1, &name);
    // The name is wrapped before anything is attached, so it is deleted even when the caller drops
    // an incomplete framebuffer.
    GlObject framebuffer(name, delete_framebuffer);
    if (color != nullptr) {
        attach(name, GL_COLOR_ATTACHMENT0, *color);
        glNamedFramebufferDrawBuffer(name, GL_COLOR_ATTACHMENT0);
        glNamedFramebufferReadBuffer(name, GL_COLOR_ATTACHMENT0);
    } else {
        glNamedFramebufferDrawBuffer(name, GL_NONE);
        glNamedFramebufferReadBuffer(name, GL_NONE);
    }
    if (depth != nullptr) attach(name, GL_DEPTH_ATTACHMENT, *depth);
    return framebuffer;
}

bool complete(GlName framebuffer) {
    // Completeness is checked for the draw target, which is the binding both the pass and the
    // resolve blit write through.
    return glCheckNamedFramebufferStatus(framebuffer, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

RenderPass::RenderPass(const RenderPassDesc& desc) : desc_(desc) {
    const TextureView* color = desc_.color ? &desc_.color->view : nullptr;
    const TextureView* depth = desc_.depth ? &desc_.depth->view : nullptr;
    framebuffer_ = framebuffer_over(color, depth);
    GlName fbo = framebuffer_.name();
    // Over an attachment that was never made (a texture the driver
    // refused) the pass does nothing: no clear, draw or resolve.
    if (!complete(fbo)) {
        // With the pass marked ended, draws and end() return at once, and the destructor does
        // nothing further.
        ended_ = true;
        // The unusable framebuffer name is deleted now rather than at destruction.
        framebuffer_ = GlObject();
        return;
    }
    if (desc_.label != nullptr)
        glObjectLabel(GL_FRAMEBUFFER, fbo, static_cast<GLsizei>(std::strlen(desc_.label)), desc_.label);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    // The viewport takes the colour view's size, or the depth view's size in a depth-only pass;
    // with neither attachment it is left untouched.
    const TextureView* sized = color != nullptr ? color : depth;
    if (sized != nullptr)
        glViewport(0, 0, static_cast<GLsizei>(sized->width), static_cast<GLsizei>(sized->height));
    // Window coordinates count rows from row 0 of the attachment, which is
    // the top row here (the clip control puts the origin at the top).
    if (desc_.area) {
        // The scissor is enabled before the clears below because GL clears respect the scissor
        // box; that is how the area limits clears as well as draws.
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(desc_.area->x), static_cast<GLint>(desc_.area->y),
                  static_cast<GLsizei>(desc_.area->width), static_cast<GLsizei>(desc_.area->height));
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    // Clear values are stored as doubles and narrowed to float; the default {0, 0, 0, 1} clears to
    // opaque black.
    if (color != nullptr && desc_.color->load == LoadOp::clear) {
        const auto& c = desc_.color->clear_value;
        GLfloat value[4] = {static_cast<GLfloat>(c[0]), static_cast<GLfloat>(c[1]), static_cast<GLfloat>(c[2]),
                            static_cast<GLfloat>(c[3])};
        // Clears obey the colour mask, so it is set fully on in case an earlier pipeline or pass
        // left channels masked.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Draw buffer index 0 is GL_COLOR_ATTACHMENT0, as framebuffer_over set it.
        glClearNamedFramebufferfv(fbo, GL_COLOR, 0, value);
    }
    if (depth != nullptr && desc_.depth->load == LoadOp::clear) {
        // Clears obey the depth mask; a pass clears whatever the last
        // pipeline left it at.
        glDepthMask(GL_TRUE);
        GLfloat value = desc_.depth->clear_value;
        glClearNamedFramebufferfv(fbo, GL_DEPTH, 0, &value);
    }
}

RenderPass::~RenderPass() { end(); }

void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
    // Only a pointer is kept, so the pipeline must outlive its use in this pass.
    pipeline_ = &pipeline;
    pipeline.apply();
    // apply() binds the new pipeline's vertex array, so the stored buffers must be attached to it
    // before the next draw.
    vertex_buffers_dirty_ = true;
}

// Bind groups take effect immediately; unlike vertex buffers, nothing is deferred.
void RenderPass::set_bind_group(const BindGroup& group) { group.bind(); }

void RenderPass::set_vertex_buffer(uint32_t slot, const Buffer& buffer, uint64_t offset) {
    // Slots past the four the pass tracks are ignored without any error.
    if (slot >= vertex_buffers_.size()) return;
    vertex_buffers_[slot] = {buffer.name(), offset};
    vertex_buffers_dirty_ = true;
}

void RenderPass::set_index_buffer(const Buffer& buffer) {
    index_buffer_ = buffer.name();
    vertex_buffers_dirty_ = true;
}

// Vertex buffers belong to the pass in WebGPU and survive pipeline changes;
// in GL they belong to the pipeline's vertex array, so they are re-bound on
// the first draw after either changes.
void RenderPass::bind_vertex_buffers() {
    if (pipeline_ == nullptr) return;
    GlName array = pipeline_->vertex_array();
    // Skips the work when no binding changed and the pipeline's array is the one last filled.
    if (!vertex_buffers_dirty_ && bound_array_ == array) return;
    const auto& layouts = pipeline_->desc().buffers;
    // Only slots that have both a pipeline layout and a tracked binding are attached; the stride
    // comes from the layout because GL stores it per binding point.
    for (size_t slot = 0; slot < layouts.size() && slot < vertex_buffers_.size(); ++slot) {
        glVertexArrayVertexBuffer(array, static_cast<GLuint>(slot), vertex_buffers_[slot].buffer,
                                  static_cast<GLintptr>(vertex_buffers_[slot].offset),
                                  static_cast<GLsizei>(layouts[slot].stride));
    }
    // In GL the index buffer belongs to the vertex array, so it is set together with the vertex
    // buffers; a zero name leaves the array with no index buffer.
    glVertexArrayElementBuffer(array, index_buffer_);
    // Recording the filled array lets a later set_pipeline with the same pipeline, and no buffer
    // change, skip rebinding.
    bound_array_ = array;
    vertex_buffers_dirty_ = false;
}

void RenderPass::draw(uint32_t vertex_count, uint32_t instance_count, uint32_t first_vertex,
                      uint32_t first_instance) {
    // Draws before a pipeline is set, or after end(), are dropped.
    if (pipeline_ == nullptr || ended_) return;
    bind_vertex_buffers();
    GLenum mode = pipeline_->desc().topology == Topology::triangle_strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    // first_instance becomes GL's base instance, so instanced attributes start at that element.
    glDrawArraysInstancedBaseInstance(mode, static_cast<GLint>(first_vertex), static_cast<GLsizei>(vertex_count),
                                      static_cast<GLsizei>(instance_count), first_instance);
    ++draw_calls_;
}

void RenderPass::draw_indexed(uint32_t index_count, uint32_t instance_count, uint32_t first_index,
                              int32_t base_vertex, uint32_t first_instance) {
    // Without an index buffer an indexed draw is dropped.
    if (pipeline_ == nullptr || ended_ || index_buffer_ == 0) return;
    bind_vertex_buffers();
    GLenum mode = pipeline_->desc().topology == Topology::triangle_strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    // The offset is in bytes because indices are 32-bit: first_index 10 starts at byte 40.
    const void* offset = reinterpret_cast<const void*>(static_cast<uintptr_t>(first_index) * sizeof(uint32_t));
    glDrawElementsInstancedBaseVertexBaseInstance(mode, static_cast<GLsizei>(index_count), GL_UNSIGNED_INT, offset,
                                                  static_cast<GLsizei>(instance_count), base_vertex, first_instance);
    ++draw_calls_;
}

void RenderPass::end() {
    // The guard lets end() be called explicitly and again by the destructor without repeating
    // work.
    if (ended_) return;
    ended_ = true;
    GlName fbo = framebuffer_.name();
    if (desc_.color && desc_.color->resolve_target) {
        const TextureView& source = desc_.color->view;
        const TextureView& target = *desc_.color->resolve_target;
        // The resolve goes through a temporary framebuffer over the target, which is deleted when
        // this block ends; if that framebuffer is incomplete, the resolve is skipped.
        GlObject resolve = framebuffer_over(&target, nullptr);
        // Blitting from the multisampled framebuffer averages its samples into the target. Both
        // rectangles start at 0,0, so equal sizes copy texel for texel.
        if (complete(resolve.name()))
            glBlitNamedFramebuffer(fbo, resolve.name(), 0, 0, static_cast<GLint>(source.width),
                                   static_cast<GLint>(source.height), 0, 0, static_cast<GLint>(target.width),
                                   static_cast<GLint>(target.height), GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    // At most two entries: colour first, then depth.
    GLenum discarded[2];
    GLsizei count = 0;
    if (desc_.color && desc_.color->store == StoreOp::discard) discarded[count++] = GL_COLOR_ATTACHMENT0;
    if (desc_.depth && desc_.depth->store == StoreOp::discard) discarded[count++] = GL_DEPTH_ATTACHMENT;
    // With an area set, only that rectangle is invalidated; for example, area 0,0,64,64 discards
    // just those texels.
    if (count > 0 && desc_.area) {
        glInvalidateNamedFramebufferSubData(fbo, count, discarded, static_cast<GLint>(desc_.area->x),
                                            static_cast<GLint>(desc_.area->y), static_cast<GLsizei>(desc_.area->width),
                                            static_cast<GLsizei>(desc_.area->height));
    } else if (count > 0) {
        glInvalidateNamedFramebufferData(fbo, count, discarded);
    }
    // Blits and clears outside passes are never limited.
    glDisable(GL_SCISSOR_TEST);
    // Unbinding returns later draws and clears to the default framebuffer.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Deleting the framebuffer leaves the attached textures alive, since GL does not delete
    // attachments with their framebuffer.
    framebuffer_ = GlObject();
}

}  // namespace qz::gpu
