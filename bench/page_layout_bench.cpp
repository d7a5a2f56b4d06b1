// Prints the cost of laying out and painting a 500-element game interface
// in the player's script runtime: the first paint, a whole paint of the
// unchanged page, and the paints after a HUD text change and after class
// changes that move boxes, each split into layout, paint (recording the
// UI canvas's commands) and the native raster of that batch, on both ways
// of painting (the changed parts only, and the whole page); then the
// repaint of one canvas inside the page, and both ways again for a
// 120-slot inventory grid whose root class moves every icon, whole
// paints of 60 letter-spaced labels without and with a text shadow, and
// the paints of one long line of 16,000 letters, unspaced and spaced, and
// of 2,000 spaced emoji. The
// page is in bench/page_layout_page.js, the player's side in
// bench/page_layout_bench.js.
//
// When /usr/bin/chromium exists, headless Chromium makes the same changes
// to the same page, each followed by a forced style and layout
// (bench/page_layout_chromium.js), once before and once after the player's
// run; its figures are printed beside the player's style and layout.

#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "script_bench.h"
#include "support/command_run.h"
#include "support/temp_dir.h"

namespace {

constexpr const char* chromium_path = "/usr/bin/chromium";

// Chromium's figures (change name to milliseconds), or none when it is
// missing or gave none.
std::optional<nlohmann::json> chromium_figures() {
    if (access(chromium_path, X_OK) != 0) return std::nullopt;
    const qz::test::TempDir dir;
    const std::string page = qz::bench::bench_script("page_layout_page.js").second;
    const std::string timing = qz::bench::bench_script("page_layout_chromium.js").second;
    const std::string html = "<!doctype html><html><head><meta charset=\"utf-8\"></head><body><script>" + page +
                             "</script><script>" + timing + "</script></body></html>";
    const std::string file = dir.write("page.html", html);
    const qz::test::CommandResult run = qz::test::run_command(
        std::string(chromium_path) +
        " --headless=new --no-sandbox --disable-gpu --disable-background-networking --disable-component-update"
        " --disable-sync --no-first-run --window-size=1280,720 --user-data-dir='" + dir.path() + "/profile'" +
        " --dump-dom 'file://" + file + "'");
    const std::string open = "<pre id=\"figures\">";
    const size_t at = run.output.find(open);
    if (at == std::string::npos) return std::nullopt;
    const size_t end = run.output.find("</pre>", at);
    if (end == std::string::npos) return std::nullopt;
    const nlohmann::json figures = nlohmann::json::parse(run.output.substr(at + open.size(), end - at - open.size()),
                                                         nullptr, false);
    if (!figures.is_object()) return std::nullopt;
    return figures;
}

}  // namespace

int main() {
    nlohmann::json runs = nlohmann::json::object();
    const std::optional<nlohmann::json> before = chromium_figures();
    if (before) {
        for (const auto& [name, ms] : before->items()) runs[name].push_back(ms);
    } else {
        std::printf("(no Chromium figures: %s is missing or gave none)\n", chromium_path);
    }
    std::fflush(stdout);
    const int status = qz::bench::run_script_bench(
        "page_layout_bench",
        "globalThis.__benchLayoutMs = 0;\n"
        "const benchTimed = (f) => function (...args) {\n"
        "  const start = performance.now();\n"
        "  try { return f.apply(this, args); } finally { globalThis.__benchLayoutMs += performance.now() - start; }\n"
        "};\n"
        "computeAll = benchTimed(computeAll);\n"
        "restyleChanges = benchTimed(restyleChanges);\n"
        "layoutTops = benchTimed(layoutTops);\n",
        {{"chromium_figures.js", "globalThis.__chromiumFigures = " + (before ? runs.dump() : "null") + ";\n"},
         qz::bench::bench_script("page_layout_page.js"), qz::bench::bench_script("page_layout_bench.js")});
    if (const std::optional<nlohmann::json> after = chromium_figures()) {
        std::printf("Chromium's forced style and layout after the player's run:");
        for (const auto& [name, ms] : after->items()) std::printf(" %s %.2f ms", name.c_str(), ms.get<double>());
        std::printf("\n");
    }
    return status;
}
