// The player's input between frames: window events through the pure
// translation of input_events.h into __input calls, page resizes and the
// window level of docked windows.

#include <algorithm>
#include <iostream>
#include <vector>

#include "base/env.h"
#include "gfx/renderer.h"
#include "script/script_runtime.h"
#include "shell/canvas_size.h"
#include "shell/player_app.h"
#include "shell/window_level.h"
#include "shell/window_size.h"

namespace qz {

void PlayerApp::window_event(const SDL_Event& event) {
    // A window shown again may have lost its image: the next frame draws it.
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED && renderer_)
        renderer_->forget_presented_frame();
    WindowFacts facts;
    facts.docked = settings_.docked;
    if (window_) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        facts.width = width;
        facts.height = height;
    }
    const InputOutcome outcome = translate_window_event(input_, event, facts);
    send_input(outcome.calls);
    if (outcome.stop) exit_requested_ = true;
    if (window_ == nullptr) return;
    switch (outcome.window) {
        case WindowChange::resized: {
            const DrawableSize size = drawable_size(window_);
            resize_page(size.width, size.height);
            break;
        }
        case WindowChange::minimized:
            resize_page(0, 0);
            break;
        case WindowChange::level:
            apply_window_level();
            break;
        case WindowChange::none:
            break;
    }
}

bool PlayerApp::stop_event_waiting() {
    // Reading the window system's queue takes a round trip to it: at most
    // every 20 ms, however fast the debugger's messages come.
    const Clock::time_point now = Clock::now();
    if (stop_event_seen_ || now < next_stop_look_) return stop_event_seen_;
    next_stop_look_ = now + std::chrono::milliseconds(20);
    SDL_PumpEvents();
    const int count = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_KEYDOWN);
    if (count <= 0) return false;
    std::vector<SDL_Event> events(static_cast<size_t>(count));
    const int peeked = SDL_PeepEvents(events.data(), count, SDL_PEEKEVENT, SDL_QUIT, SDL_KEYDOWN);
    events.resize(static_cast<size_t>(std::max(0, peeked)));
    stop_event_seen_ = std::any_of(events.begin(), events.end(), is_stop_event);
    return stop_event_seen_;
}

void PlayerApp::send_input(const std::vector<InputCall>& calls) {
    // Once the run is ending (a stop key, a close request), the game hears nothing more.
    if (!runtime_ || exit_requested_) return;
    for (const InputCall& call : calls) runtime_->call_global("__input", input_arguments(call));
}

void PlayerApp::resize_page(uint32_t width, uint32_t height) {
    if (env_set("QZ_SIZES")) std::cerr << "Resized " << width << "×" << height << std::endl;
    const double scale = window_ ? drawable_size(window_).scale : ratio_;
    const CanvasSize canvas = canvas_size_for_window(scale, width, height);
    ratio_ = canvas.ratio;
    // A minimised window keeps its surface.
    if (renderer_ && canvas.width > 0 && canvas.height > 0) renderer_->resize(canvas.width, canvas.height);
    tell_page_size(canvas);
}

void PlayerApp::tell_page_size(const CanvasSize& size) {
    if (!runtime_) return;
    if (size.width == page_size_.width && size.height == page_size_.height && size.ratio == page_size_.ratio) return;
    page_size_ = size;
    runtime_->call_global("__resize", {double(size.width), double(size.height), size.ratio});
}

void PlayerApp::apply_window_level() {
    set_window_on_top(window_, window_on_top(settings_.docked, input_.focused, input_.pinned));
}

}  // namespace qz
