#include "shell/player_app.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iostream>
#include <thread>
#include <vector>

#include "base/env.h"
#include "base/number.h"
#include "base/standard_output.h"
#include "base/text.h"
#include "bridge/bridge_value.h"
#include "gfx/renderer.h"
#include "gfx/scene_arrays.h"
#include "gpu/device.h"
#include "inspect/inspector_session.h"
#include "script/canvas_stats.h"
#include "script/native_state.h"
#include "script/script_runtime.h"
#include "shell/canvas_size.h"
#include "shell/command_line.h"
#include "shell/fatal_error.h"
#include "shell/frame_diagnostics.h"
#include "shell/host_bridge.h"
#include "shell/stop_signals.h"
#include "shell/window_size.h"

namespace qz {
namespace {

constexpr int default_width = 1454;
constexpr int default_height = 917;
constexpr double max_step = 0.05;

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

// QZ_SHOT_AT as a number, read at every use.
std::optional<double> screenshot_at() {
    if (auto text = env_value("QZ_SHOT_AT")) return parse_number(*text);
    return std::nullopt;
}

// The frame time at which a screenshot is due: QZ_SHOT_AT, or at once.
double screenshot_time() {
    const double at = screenshot_at().value_or(0);
    return std::isfinite(at) ? at : 0;
}

double display_refresh_hz(SDL_Window* window) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0) return 60;
    return mode.refresh_rate >= 30 ? mode.refresh_rate : 60;
}

}  // namespace

PlayerApp::PlayerApp(StartSettings settings, Clock::time_point now)
    : settings_(std::move(settings)),
      shot_path_(settings_.shot_path),
      start_(now),
      last_frame_(now),
      stats_(settings_.bench_seconds, settings_.vsync) {
    if (const auto text = env_value("QZ_PRESS")) presses_ = parse_scripted_presses(*text);
}

PlayerApp::~PlayerApp() {
    // The reader thread stops at its next line.
    if (settings_.host_lines) settings_.host_lines->close();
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
        while (!exit_requested_ && SDL_PollEvent(&event)) window_event(event);
        send_input(take_waiting_key(input_));
        if (exit_requested_) break;
        if (!redraw_requested_) continue;
        if (Clock::now() < pacer_.next_frame_at()) {
            wait_for_next_frame();
            continue;
        }
        redraw_requested_ = false;
        redraw();
    }
}

void PlayerApp::wait_for_next_frame() {
    // A CPU profile counts the wait as idle, the events handled in it not.
    const auto waiting = [this](bool on) {
        if (runtime_) runtime_->set_waiting(on);
    };
    const Clock::time_point due = pacer_.next_frame_at();
    for (Clock::time_point now = Clock::now(); now < due && !exit_requested_; now = Clock::now()) {
        // SDL waits in whole milliseconds; the last fraction is slept.
        const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count();
        waiting(true);
        if (whole_ms < 1) {
            std::this_thread::sleep_until(due);
            waiting(false);
            break;
        }
        SDL_Event event;
        const bool got_event = SDL_WaitEventTimeout(&event, static_cast<int>(whole_ms)) == 1;
        waiting(false);
        if (got_event) window_event(event);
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
        std::cerr << "видеокарта: " << one_line_text(renderer.error()) << std::endl;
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
    page_size_ = canvas;

    // The script runtime. A stop signal, the host's QZEXIT or the end of
    // its input, a stop key or the window's close ends a wait for the
    // debugger and a pause in it, so that the run can end.
    auto scripts_start = Clock::now();
    auto stop_requested = [this, lines = settings_.host_lines] {
        return stop_signal_received() || (lines && lines->exit_requested()) || stop_event_waiting();
    };
    auto runtime =
        ScriptRuntime::create(settings_.scripts, canvas.width, canvas.height, canvas.ratio, stop_requested);
    if (env_set("QZ_TIMING")) {
        size_t bytes = 0;
        for (const ScriptSource& script : settings_.scripts) bytes += script.source.size();
        std::cerr << "запуск: скрипты игры " << std::lround(ms_between(scripts_start, Clock::now())) << " мс ("
                  << settings_.scripts.size() << " скриптов, " << bytes / 1024 << " КБ)" << std::endl;
    }
    if (!runtime) {
        std::cerr << "ошибка игры: " << one_line_text(runtime.error()) << std::endl;
        std::exit(2);
    }
    runtime_ = std::move(runtime).value();
    if (runtime_->ended_before_start()) {
        exit_requested_ = true;
        return;
    }
    // The host's lines are read on during a pause, so that QZEXIT is seen
    // however many wait.
    if (InspectorState* inspector = runtime_->inspector(); inspector && settings_.host_lines) {
        inspector->pause_changed = [lines = settings_.host_lines](bool paused) { lines->hold(paused); };
    }

    // The host learns that the game has loaded.
    if (settings_.bridge) write_standard_output_line("QZLOADED");

    // Game time starts now, with the first frame.
    start_ = last_frame_ = Clock::now();
    stats_.start(start_, refresh_hz_);
    pacer_ = FramePacer(refresh_hz_);
    pacer_.start(start_);
    redraw_requested_ = true;
}

std::pair<double, double> PlayerApp::screenshot_decision(double t, double dt) {
    if (!shot_path_) return {t, dt};
    const std::optional<double> shot_at = screenshot_at();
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
        write_standard_output_line("кадр: объектов " + float_text(runtime_->head_view()[0]));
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
        input_.pointer_locked = true;
    } else {
        SDL_SetRelativeMouseMode(SDL_FALSE);
        SDL_SetWindowGrab(window_, SDL_FALSE);
        SDL_ShowCursor(SDL_ENABLE);
        input_.pointer_locked = false;
    }
}

bool PlayerApp::bridge_step() {
    if (!settings_.host_lines) return true;
    bool placed = false;
    const double scale = drawable_size(window_).scale;
    const HostWindow target{.window = window_,
                            .scale = scale,
                            .max_side = renderer_->device_limits().max_texture_dimension_2d,
                            .pin =
                                [this](bool on) {
                                    input_.pinned = on;
                                    apply_window_level();
                                },
                            .sized =
                                [this, scale](uint32_t width, uint32_t height) {
                                    tell_page_size(canvas_size_for_window(scale, width, height));
                                },
                            .placed = [&placed] { placed = true; },
                            .message =
                                [this](std::string line) {
                                    runtime_->call_global("__postJson", {std::move(line)});
                                }};
    if (!handle_host_lines(*settings_.host_lines, target)) return false;
    // The window events of the placement are queued as it is applied; taken
    // now, its size reaches the page and the renderer before this frame is
    // drawn, so no frame is drawn at a size the host has left (which can take
    // seconds at the largest sizes).
    if (placed) {
        SDL_PumpEvents();
        SDL_Event event;
        while (!exit_requested_ && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) == 1)
            window_event(event);
    }
    return true;
}

void PlayerApp::redraw() {
    if (!renderer_ || !runtime_) return;

    // Renderer slot and frame times.
    CURRENT_RENDERER = renderer_.get();
    const Clock::time_point frame_start = Clock::now();
    const double dt = seconds_between(last_frame_, frame_start);
    last_frame_ = frame_start;
    const double t = seconds_between(start_, frame_start);
    const Clock::time_point script_start = Clock::now();
    // Scripted input leaves the shell's pointer, buttons and modifiers alone.
    send_input(scripted_presses_in_frame(presses_, t, dt));

    // Screenshot decision, then the frame counter.
    const bool shot_pending = shot_path_.has_value();
    const auto [game_t, game_dt] = screenshot_decision(t, dt);
    ++frame_counter_;

    // Host lines, in arrival order; QZEXIT ends the frame at once.
    if (!bridge_step()) {
        exit_requested_ = true;
        return;
    }

    // The game's frame.
    const Clock::time_point game_frame_start = Clock::now();
    if (auto ran = runtime_->run_frame(game_t, std::min(game_dt, max_step)); !ran) {
        std::cerr << "ошибка игры: " << one_line_text(ran.error()) << std::endl;
        game_error_ = true;
        exit_requested_ = true;
        return;
    }
    write_game_frame_lines(frame_counter_, ms_between(game_frame_start, Clock::now()), t, game_t, game_dt, *runtime_,
                           *renderer_);

    // A quit request ends the loop before anything is rendered.
    if (QUIT_REQUESTED) {
        exit_requested_ = true;
        return;
    }
    const Clock::time_point script_end = Clock::now();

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
    const Clock::time_point render_end = Clock::now();

    // A screenshot run ends once the shot is taken and a later frame
    // presented; it fails when the shot could not be written, or when the
    // window presents nothing for 30 s past the shot's time.
    if (env_set("QZ_SHOT")) {
        if (!shot_pending && presented && frame_counter_ >= 42 && !renderer_->screenshot_request) {
            run_failed_ = renderer_->screenshot_failed;
            exit_requested_ = true;
            return;
        }
        if (!presented && t > screenshot_time() + 30) {
            std::cerr << "окно закрыто — снимок не получился" << std::endl;
            run_failed_ = exit_requested_ = true;
            return;
        }
    }

    // Statistics, adaptive resolution and the end of a benchmark.
    const FrameSample sample{.frame_start = frame_start,
                             .game_t = game_t,
                             .game_dt = game_dt,
                             .script_ms = ms_between(script_start, script_end),
                             .render_ms = ms_between(script_end, render_end),
                             .acquire_ms = renderer_->acquire_ms,
                             .layer_uploads = renderer_->layer_uploads,
                             .presented = presented,
                             .shot_pending = shot_pending};
    const FrameVerdict verdict = stats_.after_render(sample, std::cerr);
    if (verdict.render_scale) renderer_->set_render_scale(*verdict.render_scale);
    if (verdict.write_report) {
        const BenchmarkReport report =
            stats_.benchmark_report(renderer_->draw_calls, draw_count, renderer_->adapter_name());
        write_standard_output_line(benchmark_report_line(report));
        print_canvas_stats(renderer_->layer_upload_ms, renderer_->uploaded_texels, stats_.uploads_sum());
    }
    if (verdict.next != FrameVerdict::Next::frame) {
        run_failed_ = verdict.next == FrameVerdict::Next::give_up;
        exit_requested_ = true;
        return;
    }

    // Pacing: vertical sync inside the render call (unless the frame kept
    // the image on screen), else the display's refresh period; 8 ms when
    // nothing was presented.
    pacer_.frame_done(Clock::now(), presented, renderer_->vsync_active() && !renderer_->frame_kept);
    redraw_requested_ = true;
}

}  // namespace qz
