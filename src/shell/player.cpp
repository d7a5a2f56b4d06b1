#include "shell/player.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <iostream>

#include "base/env.h"
#include "base/large_blocks.h"
#include "base/process.h"
#include "base/standard_output.h"
#include "base/text.h"
#include "script/script_runtime.h"
#include "shell/command_line.h"
#include "shell/fatal_error.h"
#include "shell/host_line_reader.h"
#include "shell/player_app.h"
#include "shell/script_list.h"
#include "shell/stop_signals.h"

namespace qz {
int run_player(const std::vector<std::string>& args) {
    install_stop_signals();
    // A host that does not read standard error must not hold the game.
    route_standard_error();
    return_large_blocks_when_freed();
    for (const std::string& arg : args) {
        if (!is_valid_utf8(arg)) fatal_error("argument is not valid Unicode");
    }
    set_process_arguments(args);
    // A host that closed its end of a pipe must not end the player: writes
    // to it fail and are ignored.
    std::signal(SIGPIPE, SIG_IGN);

    // The inspector settings go to the environment before anything reads it.
    if (auto exported = inspector_export(args)) {
        env_assign("QZ_INSPECT", exported->inspect);
        if (exported->title) env_assign("QZ_TITLE", *exported->title);
    }

    // Game, library folder, fallback flag and the script list.
    StartSettings settings;
    settings.fullscreen = has_flag(args, "--fullscreen");
    const std::vector<std::string> positional = positional_args(args);
    const std::string game_path = positional.size() > 1 ? positional[1] : "game/three_bench.js";
    auto scripts = build_script_list(game_path, option_value(args, "lib"), has_flag(args, "--fallback"));
    if (!scripts) {
        std::cerr << one_line_text(scripts.error()) << std::endl;
        std::exit(2);
    }
    settings.scripts = std::move(scripts).value();

    // The remaining settings.
    if (positional.size() > 2) settings.bench_seconds = std::max(0.0, parse_number(positional[2]).value_or(0));
    settings.vsync = !env_set("QZ_NOVSYNC");
    // The event loop: SDL's video and event subsystems, polled without waiting.
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) fatal_error(std::string("event loop: ") + SDL_GetError());
    const auto now = PlayerApp::Clock::now();
    settings.shot_path = env_value("QZ_SHOT");
    if (auto title = option_value(args, "title")) settings.title = *title;
    if (auto rect = option_value(args, "rect")) {
        const std::vector<double> numbers = parse_number_list(*rect, false);
        if (numbers.size() == 4) settings.rect = std::array<double, 4>{numbers[0], numbers[1], numbers[2], numbers[3]};
    }
    settings.bridge = has_flag(args, "--bridge");
    if (settings.bridge) {
        settings.host_lines = make_host_line_queue();
        // While a write waits for a host that does not read, nothing takes
        // the host's lines: the reader must read on to its QZEXIT.
        settings.host_lines->watch_output(standard_output_stalled_since);
        if (!start_bridge_reader(settings.host_lines)) fatal_error("failed to spawn thread");
    }
    settings.docked = has_flag(args, "--docked");

    // Run, flush localStorage, exit.
    bool game_error = false;
    bool run_failed = false;
    {
        PlayerApp app(std::move(settings), now);
        app.run();
        // The run ends: a host that reads no more cannot hold it now.
        let_standard_output_go();
        if (ScriptRuntime* runtime = app.runtime()) runtime->call_global("__flushStore", {1.0});
        game_error = app.game_error();
        run_failed = app.run_failed();
    }
    SDL_Quit();
    if (game_error || run_failed) std::exit(game_error ? 2 : 1);
    return 0;
}

}  // namespace qz
