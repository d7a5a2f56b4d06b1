#pragma once
// Runs benchmark scripts in the player's script runtime after prelude.js,
// dom.js and layout.js; the scripts log their own figures through QZN.log.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/dom_scripts.h"
#include "support/file_text.h"

namespace qz::bench {

// A script of bench/: its file name and text.
inline std::pair<std::string, std::string> bench_script(const std::string& file) {
    return {file, test::file_text(std::string(QZ_SOURCE_DIR) + "/bench/" + file)};
}

// `layout_names` is script joined into layout.js's own scope, before the
// end of its one function, to publish what the benchmark times.
inline int run_script_bench(const char* name, const std::string& layout_names,
                            const std::vector<std::pair<std::string, std::string>>& bench_scripts) {
    ScriptList scripts = {
        {"prelude.js", std::string(scripts::prelude_js)},
        {"dom.js", std::string(scripts::dom_js)},
        {"layout.js", test::layout_js_with(layout_names)},
    };
    for (const auto& script : bench_scripts) scripts.push_back({script.first, script.second});
    auto runtime = ScriptRuntime::create(scripts, 1280, 720, 1.0);
    if (!runtime) {
        std::fprintf(stderr, "%s: %s\n", name, runtime.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace qz::bench
