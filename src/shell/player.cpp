#include "shell/player.h"

#include <cstdlib>
#include <iostream>

#include "base/env.h"
#include "base/process.h"
#include "base/text.h"
#include "shell/command_line.h"
#include "shell/script_list.h"

namespace qz {
namespace {

[[noreturn]] void fatal(const std::string& step) {
    std::cerr << "qzrt: " << step << std::endl;
    std::exit(1);
}

}  // namespace

int run_player(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (!is_valid_utf8(arg)) fatal("argument is not valid Unicode");
    }
    set_process_arguments(args);

    if (auto exported = inspector_export(args)) {
        env_assign("QZ_INSPECT", exported->inspect);
        if (exported->title) env_assign("QZ_TITLE", *exported->title);
    }
    const std::vector<std::string> positional = positional_args(args);
    const std::string game_path = positional.size() > 1 ? positional[1] : "game/three_bench.js";
    const bool fallback = has_flag(args, "--fallback");

    auto scripts = build_script_list(game_path, option_value(args, "lib"), fallback);
    if (!scripts) {
        std::cerr << scripts.error() << std::endl;
        std::exit(2);
    }

    std::cerr << "qzrt: список скриптов готов (" << scripts->size()
              << "), окна в этой сборке ещё нет" << std::endl;
    return 0;
}

}  // namespace qz
