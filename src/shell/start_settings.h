#pragma once
// What the command line and the environment decide before the window exists.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "script/script_source.h"

namespace qz {

class HostLineQueue;

struct StartSettings {
    std::optional<std::array<double, 4>> rect;  // x, y, width, height in logical pixels
    std::string title = "Quzelle Player";
    ScriptList scripts;
    double bench_seconds = 0;
    std::optional<std::string> shot_path;
    bool vsync = true;
    bool fullscreen = false;
    bool docked = false;
    bool bridge = false;
    std::shared_ptr<HostLineQueue> host_lines;  // bridge mode: lines from the reader thread
};

}  // namespace qz
