#pragma once
// The GPU device: an OpenGL 4.5 core context made current on the window.
//
// WebGPU's adapter and device are one thing in GL, the context. Requesting
// the adapter is creating the context (`request_context`); creating the
// device makes it current, checks the version, installs the KHR_debug error
// callback and reads the limits. There is no queue object and no command
// encoder: GL runs commands in call order, so a submission is a flush and a
// poll with wait is glFinish.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

struct SDL_Window;

namespace qz::gpu {

// Sets the SDL attributes of an OpenGL 4.5 core context; call before
// SDL_CreateWindow(..., SDL_WINDOW_OPENGL | ...).
void set_window_gl_attributes();

struct DeviceLimits {
    uint32_t max_texture_dimension_2d = 0;
    uint32_t max_texture_array_layers = 0;
    uint32_t max_samples = 0;
    uint32_t max_vertex_attributes = 0;
    uint32_t max_uniform_block_size = 0;
    uint64_t max_storage_block_size = 0;
};

enum class GpuErrorKind : uint8_t { validation, out_of_memory, internal };

struct GpuError {
    GpuErrorKind kind = GpuErrorKind::validation;
    std::string message;
};

// The GL context, not yet current: WebGPU's adapter.
class Context {
public:
    ~Context();
    Context(Context&& other) noexcept;
    Context& operator=(Context&&) = delete;
    Context(const Context&) = delete;

private:
    friend Result<Context> request_context(SDL_Window* window);
    friend class Device;
    Context(SDL_Window* window, void* context, bool reset_notification)
        : window_(window), context_(context), reset_notification_(reset_notification) {}
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool reset_notification_ = false;
};

// Creates a 4.5 core context for the window, asking for reset notification
// first and taking a context without it when that is refused.
Result<Context> request_context(SDL_Window* window);

class Device {
public:
    using ErrorHandler = std::function<void(const GpuError&)>;
    // Reason ("Unknown") and the driver's message.
    using LostHandler = std::function<void(const std::string& reason, const std::string& message)>;

    static Result<std::unique_ptr<Device>> create(Context context);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const DeviceLimits& limits() const { return limits_; }
    const std::string& adapter_name() const { return adapter_name_; }
    bool has_reset_notification() const { return context_.reset_notification_; }
    SDL_Window* window() const { return context_.window_; }

    // Errors that no caller handled (GL_DEBUG_TYPE_ERROR messages).
    void set_error_handler(ErrorHandler handler);
    // Called once when the context reports a reset. Releasing the device at
    // shutdown never calls it.
    void set_lost_handler(LostHandler handler);

    // Hands the work issued so far to the GPU and checks for a lost device.
    void submit();
    // Checks for a lost device; with wait, returns after all work is done.
    void poll(bool wait);

    // WebGPU's error scopes: errors of the kind raised after a push are
    // kept by the innermost scope of that kind, not handed to the error
    // handler; pop answers the first of them.
    void push_error_scope(GpuErrorKind kind);
    std::optional<GpuError> pop_error_scope();

    // Internal: the debug callback reports through this.
    void report_error(const GpuError& error);

private:
    explicit Device(Context context) : context_(std::move(context)) {}
    void check_lost();

    Context context_;
    DeviceLimits limits_;
    std::string adapter_name_;
    struct ErrorScope {
        GpuErrorKind kind;
        std::optional<GpuError> error;
    };
    std::vector<ErrorScope> error_scopes_;
    ErrorHandler error_handler_;
    LostHandler lost_handler_;
    bool lost_ = false;
};

}  // namespace qz::gpu
