#pragma once
// The player state that the window's event loop drives for the whole run:
// start-up on the first resume, then one frame per redraw request.

#include <SDL.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/canvas_size.h"
#include "shell/frame_pacing.h"
#include "shell/frame_stats.h"
#include "shell/input_events.h"
#include "shell/scripted_presses.h"
#include "shell/start_settings.h"

namespace qz {

class Renderer;
class ScriptRuntime;

class PlayerApp {
public:
    using Clock = std::chrono::steady_clock;

    PlayerApp(StartSettings settings, Clock::time_point now);
    ~PlayerApp();
    PlayerApp(const PlayerApp&) = delete;
    PlayerApp& operator=(const PlayerApp&) = delete;

    // The event loop: events are taken as they come, and a requested frame
    // runs once the pacer lets it start.
    void run();

    ScriptRuntime* runtime() { return runtime_.get(); }
    bool game_error() const { return game_error_; }
    // A benchmark or screenshot run that could not do its job.
    bool run_failed() const { return run_failed_; }

private:
    void resumed();
    void window_event(const SDL_Event& event);
    // Handles window events until the next frame is due.
    void wait_for_next_frame();
    void redraw();
    // Moves the screenshot path to the renderer when this frame takes it,
    // and answers the game time and step the game is given.
    std::pair<double, double> screenshot_decision(double t, double dt);
    void apply_pointer_lock();
    // The frame's host lines; false when the host asked to exit.
    bool bridge_step();

    // Input (player_input.cpp): window events become __input calls, resizes
    // reach the page.
    void send_input(const std::vector<InputCall>& calls);
    void resize_page(uint32_t width, uint32_t height);
    // Whether a stop key or the window's close waits among the window
    // events, looked at while the script is held (a wait for the debugger,
    // a pause in it); the events stay queued for the loop.
    bool stop_event_waiting();
    // Tells the page its size (__resize) unless it already has it.
    void tell_page_size(const CanvasSize& size);
    void apply_window_level();

    StartSettings settings_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<ScriptRuntime> runtime_;
    std::optional<std::string> shot_path_;
    Clock::time_point start_;
    Clock::time_point last_frame_;
    double refresh_hz_ = 60;
    FrameStatistics stats_;
    FramePacer pacer_{60};
    double ratio_ = 1.0;
    // The size the page was last told.
    CanvasSize page_size_;
    uint32_t frame_counter_ = 0;
    bool redraw_requested_ = false;
    bool stop_event_seen_ = false;
    Clock::time_point next_stop_look_{};
    bool exit_requested_ = false;
    bool game_error_ = false;
    bool run_failed_ = false;
    InputState input_;
    // QZ_PRESS, read at start-up.
    std::vector<ScriptedPress> presses_;
};

}  // namespace qz
