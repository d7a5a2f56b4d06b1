#include "gpu/device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

namespace qz::gpu {

namespace {

void set_core_attributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

// KHR_debug delivers driver messages here; only errors are enabled.
void GLAPIENTRY on_debug_message(GLenum /*source*/, GLenum type, GLuint /*id*/, GLenum /*severity*/,
                                 GLsizei length, const GLchar* message, const void* user) {
    if (type != GL_DEBUG_TYPE_ERROR || user == nullptr) return;
    std::string text = length >= 0 ? std::string(message, static_cast<size_t>(length)) : std::string(message);
    GpuError error;
    // GL reports running out of memory as an API error with this wording
    // (GL_OUT_OF_MEMORY); everything else is a call the driver refused,
    // WebGPU's validation error.
    error.kind = text.find("GL_OUT_OF_MEMORY") != std::string::npos ? GpuErrorKind::out_of_memory
                                                                       : GpuErrorKind::validation;
    error.message = std::move(text);
    static_cast<Device*>(const_cast<void*>(user))->report_error(error);
}

uint32_t integer_limit(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

}  // namespace

void set_window_gl_attributes() {
    set_core_attributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's framebuffer only receives finished frames: no depth,
    // stencil or multisampling of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

Context::~Context() {
    if (context_ != nullptr) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

Context::Context(Context&& other) noexcept
    : window_(other.window_),
      context_(std::exchange(other.context_, nullptr)),
      reset_notification_(other.reset_notification_) {}

Result<Context> request_context(SDL_Window* window) {
    if (window == nullptr) return error("нет окна");
    set_core_attributes();
    // A context that loses itself on a GPU reset and says so. Where the
    // driver refuses it or does not notify (Xvfb), a plain context without
    // loss detection is taken instead: that is not a failure.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    bool notification = false;
    if (context != nullptr) {
        // The flag may be accepted without a driver that notifies; robust
        // access alone only costs (bounds checks on every fetch), so such a
        // context is traded for a plain one.
        GLint strategy = 0;
        glGetIntegerv(GL_RESET_NOTIFICATION_STRATEGY, &strategy);
        notification = strategy == GL_LOSE_CONTEXT_ON_RESET;
        if (!notification) {
            SDL_GL_DeleteContext(context);
            context = nullptr;
        }
    }
    if (context == nullptr) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        context = SDL_GL_CreateContext(window);
    }
    if (context == nullptr) return error(std::string("OpenGL 4.5 core недоступен: ") + SDL_GetError());
    Context result(window, context, notification);
    return result;
}

Result<std::unique_ptr<Device>> Device::create(Context context) {
    if (SDL_GL_MakeCurrent(context.window_, static_cast<SDL_GLContext>(context.context_)) != 0)
        return error(std::string("контекст OpenGL не стал текущим: ") + SDL_GetError());
    int version = epoxy_gl_version();
    if (version < 45 || epoxy_is_desktop_gl() == 0)
        return error("OpenGL " + std::to_string(version / 10) + "." + std::to_string(version % 10) +
                     ", нужен 4.5 core");
    std::unique_ptr<Device> device(new Device(std::move(context)));

    DeviceLimits& limits = device->limits_;
    limits.max_texture_dimension_2d = integer_limit(GL_MAX_TEXTURE_SIZE);
    limits.max_texture_array_layers = integer_limit(GL_MAX_ARRAY_TEXTURE_LAYERS);
    limits.max_samples = std::min(integer_limit(GL_MAX_COLOR_TEXTURE_SAMPLES),
                                  integer_limit(GL_MAX_DEPTH_TEXTURE_SAMPLES));
    limits.max_vertex_attributes = integer_limit(GL_MAX_VERTEX_ATTRIBS);
    limits.max_uniform_block_size = integer_limit(GL_MAX_UNIFORM_BLOCK_SIZE);
    GLint64 storage = 0;
    glGetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &storage);
    limits.max_storage_block_size = storage > 0 ? static_cast<uint64_t>(storage) : 0;

    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    device->adapter_name_ = renderer != nullptr ? renderer : "OpenGL";

    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
    glDebugMessageControl(GL_DONT_CARE, GL_DEBUG_TYPE_ERROR, GL_DONT_CARE, 0, nullptr, GL_TRUE);
    glDebugMessageCallback(on_debug_message, device.get());

    // WebGPU conventions for every pass: clip depth 0..1, and window
    // coordinates with the origin at the top left, so that row 0 of every
    // render target is its top row, as in WebGPU textures. The surface
    // flips once when it presents.
    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    // Colour targets are non-sRGB and shaders write encoded values; the
    // window's framebuffer reports sRGB encoding, so this must stay off.
    glDisable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    return device;
}

Device::~Device() {
    // A normal release: the callbacks go first, so that nothing reports an
    // error or a lost device while the context is torn down.
    if (context_.context_ != nullptr) {
        glDebugMessageCallback(nullptr, nullptr);
        glFinish();
    }
    lost_handler_ = nullptr;
    error_handler_ = nullptr;
    SDL_GL_MakeCurrent(context_.window_, nullptr);
}

void Device::set_error_handler(ErrorHandler handler) { error_handler_ = std::move(handler); }

void Device::set_lost_handler(LostHandler handler) { lost_handler_ = std::move(handler); }

void Device::push_error_scope(GpuErrorKind kind) { error_scopes_.push_back({kind, std::nullopt}); }

std::optional<GpuError> Device::pop_error_scope() {
    if (error_scopes_.empty()) return std::nullopt;
    std::optional<GpuError> error = std::move(error_scopes_.back().error);
    error_scopes_.pop_back();
    return error;
}

void Device::report_error(const GpuError& error) {
    for (auto scope = error_scopes_.rbegin(); scope != error_scopes_.rend(); ++scope) {
        if (scope->kind != error.kind) continue;
        if (!scope->error) scope->error = error;
        return;
    }
    if (error_handler_) error_handler_(error);
}

void Device::submit() {
    glFlush();
    check_lost();
}

void Device::poll(bool wait) {
    if (wait) glFinish();
    check_lost();
}

void Device::check_lost() {
    if (lost_ || !context_.reset_notification_) return;
    GLenum status = glGetGraphicsResetStatus();
    if (status == GL_NO_ERROR) return;
    lost_ = true;
    std::string message = status == GL_GUILTY_CONTEXT_RESET     ? "GPU reset caused by this context"
                          : status == GL_INNOCENT_CONTEXT_RESET ? "GPU reset caused elsewhere"
                                                                : "GPU reset";
    if (lost_handler_) lost_handler_("Unknown", message);
}

}  // namespace qz::gpu
