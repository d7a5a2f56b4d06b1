// Prints the cost of the page UI's CSS in the player's script runtime:
// parsing a 50 KB style sheet, applying it as rules to a 1,000-element
// tree, and computing the styles of that tree (what every page layout
// begins with). The script is in bench/css_layout_bench.js.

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

// layout.js with computeAll published for the benchmark, inside its scope.
std::string layout_with_compute_all() {
    std::string layout(qz::scripts::layout_js);
    const size_t end = layout.rfind("})();");
    if (end != std::string::npos) layout.insert(end, "globalThis.__benchComputeAll = computeAll;\n");
    return layout;
}

}  // namespace

int main() {
    const qz::ScriptList scripts = {
        {"prelude.js", std::string(qz::scripts::prelude_js)},
        {"dom.js", std::string(qz::scripts::dom_js)},
        {"layout.js", layout_with_compute_all()},
        {"css_layout_bench.js", read_text(std::string(QZ_SOURCE_DIR) + "/bench/css_layout_bench.js")},
    };
    auto runtime = qz::ScriptRuntime::create(scripts, 1280, 720, 1.0);
    if (!runtime) {
        std::fprintf(stderr, "css_layout_bench: %s\n", runtime.error().c_str());
        return 1;
    }
    return 0;
}
