/*
 * Turns the host's text commands into window actions. parse_host_line classifies one line, and
 * handle_host_lines drains the queue, reports lines dropped while it was full, and applies the
 * commands in order. Each usable rectangle is reported through the sized callback at once, but
 * only the last one in the batch moves the window, after the loop, followed by placed. An exit
 * line stops the loop immediately and returns false.
 */
#include "shell/host_bridge.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/number.h"
#include "bridge/bridge_value.h"
#include "shell/command_line.h"

namespace qz {
namespace {

bool trimmed_is_one(std::string_view rest) { return trim_white_space(rest) == "1"; }

}  // namespace

HostLine parse_host_line(std::string_view line) {
    HostLine parsed;
    // The prefixes include their trailing space, so a bare QZRECT or QZHIDE matches no branch and
    // the HostLine is returned as constructed.
    if (line == "QZEXIT") {
        parsed.kind = HostLine::Kind::exit;
    } else if (line.starts_with("QZFS ")) {
        parsed.kind = HostLine::Kind::ignored;
    } else if (line.starts_with("QZRECT ")) {
        const std::vector<double> numbers = parse_number_list(line.substr(7), true);
        // Exactly four finite numbers are needed, read by place_window as x, y, width and height.
        // Because unparsable pieces are dropped, "1,a,2,3,4" still gives four and is usable, while
        // three numbers or a NaN make the line ignored.
        const bool usable = numbers.size() == 4 &&
                            std::all_of(numbers.begin(), numbers.end(), [](double n) { return std::isfinite(n); });
        parsed.kind = usable ? HostLine::Kind::rect : HostLine::Kind::ignored;
        if (usable) std::copy(numbers.begin(), numbers.end(), parsed.rect.begin());
    } else if (line.starts_with("QZHIDE ")) {
        parsed.kind = HostLine::Kind::hide;
        // Only a trimmed "1" turns the state on. Any other text, including "0" or nothing, turns
        // it off.
        parsed.on = trimmed_is_one(line.substr(7));
    } else if (line.starts_with("QZTOP ")) {
        parsed.kind = HostLine::Kind::top;
        parsed.on = trimmed_is_one(line.substr(6));
    }
    return parsed;
}

std::array<int, 2> requested_inner_size(const HostWindow& target, const std::array<double, 4>& rect) {
    // SDL speaks logical pixels; the size is bounded in physical ones.
    const double scale = target.scale > 0 ? target.scale : 1;
    // The physical bound is converted to logical pixels and kept at least 1. For example, max_side
    // 4096 at scale 1.5 allows 2730 logical pixels per side.
    const double max_logical = std::max(1.0, std::floor(target.max_side / scale));
    return {static_cast<int>(std::clamp(std::round(rect[2]), 1.0, max_logical)),
            static_cast<int>(std::clamp(std::round(rect[3]), 1.0, max_logical))};
}

void place_window(const HostWindow& target, const std::array<double, 4>& rect) {
    if (target.window == nullptr) return;
    const auto [width, height] = requested_inner_size(target, rect);
    int top = 0, left = 0, bottom = 0, right = 0;
    // When the border size cannot be read, the offsets fall back to 0 and the rectangle's corner
    // becomes the window position.
    if (SDL_GetWindowBordersSize(target.window, &top, &left, &bottom, &right) != 0) top = left = 0;
    SDL_SetWindowPosition(target.window, saturate_i32(std::round(rect[0]) + left),
                          saturate_i32(std::round(rect[1]) + top));
    SDL_SetWindowSize(target.window, width, height);
}

bool handle_host_lines(HostLineQueue& queue, const HostWindow& target) {
    HostLineQueue::Taken taken = queue.take_all();
    if (taken.dropped_paused > 0) {
        std::cerr << "мост: игра стояла в отладчике, очередь была полна — пропущено строк: " << taken.dropped_paused
                  << std::endl;
    }
    if (taken.dropped_unread > 0) {
        std::cerr << "мост: хост не читал стандартный вывод дольше 1 с, очередь была полна — пропущено строк: "
                  << taken.dropped_unread << std::endl;
    }
    std::optional<std::array<double, 4>> placement;
    for (std::string& line : taken.lines) {
        const HostLine parsed = parse_host_line(line);
        switch (parsed.kind) {
            case HostLine::Kind::exit:
                return false;
            case HostLine::Kind::ignored:
                break;
            case HostLine::Kind::rect: {
                if (target.window == nullptr) break;
                placement = parsed.rect;
                const double scale = target.scale > 0 ? target.scale : 1;
                const auto [width, height] = requested_inner_size(target, parsed.rect);
                // The callback receives physical pixels, so 800 logical pixels at scale 1.5
                // becomes 1200.
                if (target.sized) {
                    target.sized(static_cast<uint32_t>(std::lround(width * scale)),
                                 static_cast<uint32_t>(std::lround(height * scale)));
                }
                break;
            }
            case HostLine::Kind::hide:
                if (target.window == nullptr) break;
                if (parsed.on)
                    SDL_HideWindow(target.window);
                else
                    SDL_ShowWindow(target.window);
                break;
            case HostLine::Kind::top:
                if (target.pin) target.pin(parsed.on);
                break;
            case HostLine::Kind::message:
                if (target.message) target.message(std::move(line));
                break;
        }
    }
    if (placement) {
        place_window(target, *placement);
        if (target.placed) target.placed();
    }
    // The queue's own exit flag also ends the run by returning false.
    return !taken.exit;
}

}  // namespace qz
