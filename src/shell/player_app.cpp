#include "shell/player_app.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

#include "base/env.h"
#include "base/number.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"
#include "gpu/device.h"
#include "bridge/bridge_value.h"
#include "script/native_state.h"
#include "script/script_runtime.h"
#include "shell/canvas_size.h"
#include "shell/command_line.h"
#include "shell/fatal_error.h"
#include "shell/stop_signals.h"

namespace qz {
namespace {

constexpr int default_width = 1454;
constexpr int default_height = 917;
constexpr double max_step = 0.05;
constexpr auto hidden_sleep = std::chrono::milliseconds(8);

double ms_between(PlayerApp::Clock::time_point from, PlayerApp::Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double seconds_between(PlayerApp::Clock::time_point from, PlayerApp::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The shortest decimal of a 32-bit float, without an exponent.
std::string float_text(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return ec == std::errc{} ? std::string(buffer, end) : std::string("NaN");
}

struct DrawableSize {
    double scale = 1;
    uint32_t width = 0;
    uint32_t height = 0;
};

DrawableSize drawable_size(SDL_Window* window) {
    int logical_w = 0, logical_h = 0, physical_w = 0, physical_h = 0;
    SDL_GetWindowSize(window, &logical_w, &logical_h);
    SDL_GL_GetDrawableSize(window, &physical_w, &physical_h);
    const double scale = logical_w > 0 ? static_cast<double>(physical_w) / logical_w : 1.0;
    return {scale, static_cast<uint32_t>(std::max(physical_w, 0)), static_cast<uint32_t>(std::max(physical_h, 0))};
}

void print_window_sizes(SDL_Window* window) {
    const DrawableSize size = drawable_size(window);
    SDL_DisplayMode mode;
    std::string screen = "нет";
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) == 0) {
        screen = std::to_string(mode.w) + "×" + std::to_string(mode.h);
    }
    std::cerr << "окно: " << size.width << "×" << size.height << " точек ×" << number_text(size.scale)
              << " , экран " << screen << std::endl;
}

double display_refresh_hz(SDL_Window* window) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return 60;
    return mode.refresh_rate >= 30 ? mode.refresh_rate : 60;
}

}  // namespace

PlayerApp::PlayerApp(StartSettings settings, Clock::time_point now)
    : settings_(std::move(settings)), shot_path_(settings_.shot_path), start_(now), last_frame_(now) {}

PlayerApp::~PlayerApp() {
    // The script runtime goes first: its natives may point into the renderer.
    runtime_.reset();
    CURRENT_RENDERER = nullptr;
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

void PlayerApp::run() {
    resumed();
    stop_signals_reach_the_loop();
    while (!exit_requested_) {
        if (stop_signal_received()) exit_requested_ = true;
        SDL_Event event;
        while (SDL_PollEvent(&event)) window_event(event);
        if (exit_requested_) break;
        if (redraw_requested_) {
            redraw_requested_ = false;
            redraw();
        }
    }
}

void PlayerApp::resumed() {
    if (window_) return;

    // The window.
    gpu::set_window_gl_attributes();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
    int x = SDL_WINDOWPOS_UNDEFINED, y = SDL_WINDOWPOS_UNDEFINED;
    int width = default_width, height = default_height;
    if (settings_.rect) {
        const auto& rect = *settings_.rect;
        x = saturate_i32(rect[0]);
        y = saturate_i32(rect[1]);
        width = std::max(1, saturate_i32(rect[2]));
        height = std::max(1, saturate_i32(rect[3]));
    }
    if (settings_.docked) {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    } else if (settings_.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    window_ = SDL_CreateWindow(settings_.title.c_str(), x, y, width, height, flags);
    if (window_ == nullptr) fatal_error(std::string("window: ") + SDL_GetError());

    // Sizes and refresh rate.
    if (env_set("QZ_SIZES")) print_window_sizes(window_);
    refresh_hz_ = display_refresh_hz(window_);

    // The renderer.
    auto gpu_start = Clock::now();
    auto renderer = Renderer::create(window_, settings_.vsync);
    if (!renderer) {
        std::cerr << "QZQUIT 3 no_gpu" << std::endl;
        std::cerr << "видеокарта: " << renderer.error() << std::endl;
        std::exit(3);
    }
    if (env_set("QZ_TIMING")) {
        std::cerr << "запуск: видеокарта " << std::lround(ms_between(gpu_start, Clock::now())) << " мс" << std::endl;
    }

    // Canvas size and pixel ratio.
    const DrawableSize drawable = drawable_size(window_);
    const CanvasSize canvas = canvas_size_for_window(drawable.scale, drawable.width, drawable.height);
    const auto& config = (*renderer)->surface_config();
    if ((canvas.width != config.width || canvas.height != config.height) && canvas.width > 0 && canvas.height > 0) {
        (*renderer)->resize(canvas.width, canvas.height);
    }
    renderer_ = std::move(renderer).value();
    ratio_ = canvas.ratio;

    // The script runtime.
    auto scripts_start = Clock::now();
    auto runtime = ScriptRuntime::create(settings_.scripts, canvas.width, canvas.height, canvas.ratio);
    if (env_set("QZ_TIMING")) {
        size_t bytes = 0;
        for (const ScriptSource& script : settings_.scripts) bytes += script.source.size();
        std::cerr << "запуск: скрипты игры " << std::lround(ms_between(scripts_start, Clock::now())) << " мс ("
                  << settings_.scripts.size() << " скриптов, " << bytes / 1024 << " КБ)" << std::endl;
    }
    if (!runtime) {
        std::cerr << "ошибка игры: " << runtime.error() << std::endl;
        std::exit(2);
    }
    runtime_ = std::move(runtime).value();

    // The host learns that the game has loaded.
    if (settings_.bridge) std::cout << "QZLOADED" << std::endl;

    // Game time starts now, with the first frame.
    start_ = last_frame_ = Clock::now();
    redraw_requested_ = true;
}

void PlayerApp::window_event(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            exit_requested_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) exit_requested_ = true;
            break;
        default:
            break;
    }
}

std::pair<double, double> PlayerApp::screenshot_decision(double t, double dt) {
    if (!shot_path_) return {t, dt};
    std::optional<double> shot_at;
    if (auto text = env_value("QZ_SHOT_AT")) shot_at = parse_number(*text);
    bool take = false;
    double game_t = t, game_dt = dt;
    if (shot_at) {
        take = *shot_at <= t;
    } else {
        // The scene stands still while the shot is pending; it is taken in the 41st frame.
        game_t = 0;
        game_dt = 0;
        take = frame_counter_ >= 40;
    }
    if (take) {
        renderer_->screenshot_request = std::move(shot_path_);
        shot_path_.reset();
        std::cout << "кадр: объектов " << float_text(runtime_->head_view()[0]) << std::endl;
    }
    return {game_t, game_dt};
}

void PlayerApp::apply_pointer_lock() {
    const PointerLockRequest request = std::exchange(POINTER_LOCK_REQUEST, PointerLockRequest::none);
    if (request == PointerLockRequest::none || window_ == nullptr) return;
    if (request == PointerLockRequest::lock) {
        // Relative mode locks the pointer; where it is refused, confine it.
        if (SDL_SetRelativeMouseMode(SDL_TRUE) != 0) SDL_SetWindowGrab(window_, SDL_TRUE);
        SDL_ShowCursor(SDL_DISABLE);
        pointer_locked_ = true;
    } else {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetWindowGrab(window_, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        pointer_locked_ = false;
    }
}

void PlayerApp::redraw() {
    if (!renderer_ || !runtime_) return;

    // Renderer slot and frame times.
    CURRENT_RENDERER = renderer_.get();
    const Clock::time_point frame_start = Clock::now();
    const double dt = seconds_between(last_frame_, frame_start);
    last_frame_ = frame_start;
    const double t = seconds_between(start_, frame_start);

    // Screenshot decision, then the frame counter.
    const bool shot_pending = shot_path_.has_value();
    const auto [game_t, game_dt] = screenshot_decision(t, dt);
    ++frame_counter_;

    // The game's frame.
    if (auto ran = runtime_->run_frame(game_t, std::min(game_dt, max_step)); !ran) {
        std::cerr << "ошибка игры: " << ran.error() << std::endl;
        game_error_ = true;
        exit_requested_ = true;
        return;
    }

    // A quit request ends the loop before anything is rendered.
    if (QUIT_REQUESTED) {
        exit_requested_ = true;
        return;
    }

    // Pointer lock, geometry and released textures.
    apply_pointer_lock();
    for (const PendingGeometry& geometry : take_pending_geometry()) renderer_->update_geometry(geometry);
    for (uint32_t id : take_released_textures()) renderer_->drop_texture(id);

    // Snapshots of the header, layers and lamps; the draws are read in place.
    const std::span<const float> head_view = runtime_->head_view();
    const std::vector<float> head(head_view.begin(), head_view.end());
    const uint32_t draw_count = scene_u32(head[0]);
    const std::span<const float> layers_view = runtime_->layers_view();
    const std::vector<float> layers(layers_view.begin(), layers_view.end());
    const std::span<const float> lamps_view = runtime_->lamps_view(scene_u32(head[312]));
    const std::vector<float> lamps(lamps_view.begin(), lamps_view.end());

    // Render and present.
    const bool presented = render_current_frame(*renderer_, *runtime_, draw_count, head, layers, lamps,
                                                static_cast<float>(ratio_));

    // A screenshot run ends once the shot is on disk and a later frame presented.
    if (!shot_pending && presented && frame_counter_ >= 42 && !renderer_->screenshot_request &&
        env_set("QZ_SHOT")) {
        exit_requested_ = true;
        return;
    }

    // Pacing: vertical sync inside the render call, or a short sleep
    // when nothing was presented.
    if (!presented) std::this_thread::sleep_for(hidden_sleep);
    redraw_requested_ = true;
}

}  // namespace qz
