// Prints the cost of laying out and painting a 500-element game interface
// in the player's script runtime: the first paint, a full paint of the
// unchanged page, a paint after one text change, and the repaint of one
// canvas inside the page, each split into layout, paint (recording the
// UI canvas's commands) and the native raster of that batch. The script
// is in bench/page_layout_bench.js.

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "qz_scripts.h"
#include "script/script_runtime.h"

namespace {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// layout.js with its layout step published for the benchmark, inside its
// scope.
std::string layout_with_layout_step() {
    std::string layout(qz::scripts::layout_js);
    const size_t end = layout.rfind("})();");
    if (end != std::string::npos) layout.insert(end, "globalThis.__benchLayout = layoutPage;\n");
    return layout;
}

}  // namespace

int main() {
    const qz::ScriptList scripts = {
        {"prelude.js", std::string(qz::scripts::prelude_js)},
        {"dom.js", std::string(qz::scripts::dom_js)},
        {"layout.js", layout_with_layout_step()},
        {"page_layout_bench.js", read_text(std::string(QZ_SOURCE_DIR) + "/bench/page_layout_bench.js")},
    };
    auto runtime = qz::ScriptRuntime::create(scripts, 1280, 720, 1.0);
    if (!runtime) {
        std::fprintf(stderr, "page_layout_bench: %s\n", runtime.error().c_str());
        return 1;
    }
    return 0;
}
