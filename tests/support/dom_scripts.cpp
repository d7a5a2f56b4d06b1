/*
 * Builds the player's page scripts with the test probe and setup, appends the test programs, and
 * runs one frame while capturing standard output. The answer is the JSON on the first line that
 * starts after "QZTEST ", or an error object.
 */
#include "support/dom_scripts.h"

#include <gtest/gtest.h>

#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz::test {

std::string layout_js_with(const std::string& text) {
    std::string layout(scripts::layout_js);
    // rfind finds the last "})();", the close of the script's outer function, so inserted text
    // shares that function's scope; without it the script is returned unchanged.
    const size_t end = layout.rfind("})();");
    if (end == std::string::npos) return layout;
    return layout.insert(end, text);
}

nlohmann::json run_dom_scripts(const std::vector<std::pair<std::string, std::string>>& programs) {
    ScriptList scripts = {
        {"prelude.js", std::string(scripts::prelude_js)},
        {"dom.js", std::string(scripts::dom_js)},
        {"layout.js", layout_js_with(file_text(source_dir() + "/tests/dom/support/layout_probe.js"))},
        {"setup.js", file_text(source_dir() + "/tests/dom/support/setup.js")},
    };
    for (const auto& program : programs) scripts.push_back({program.first, program.second});
    // Capture starts before create so that output printed while the scripts load is caught too,
    // and it is ended before the error check so every path stops capturing.
    testing::internal::CaptureStdout();
    auto runtime = ScriptRuntime::create(scripts, 800, 600, 1.0);
    if (runtime) (void)runtime.value()->run_frame(0, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    if (!runtime) return nlohmann::json{{"error", runtime.error()}};
    const std::string marker = "QZTEST ";
    const size_t at = out.find(marker);
    if (at == std::string::npos) return nlohmann::json{{"error", "no results in: " + out}};
    const size_t end = out.find('\n', at);
    // When the marker's line has no newline, end is npos and the length wraps large, so everything
    // after the marker is parsed; text that is not JSON makes parse throw.
    return nlohmann::json::parse(out.substr(at + marker.size(), end - at - marker.size()));
}

}  // namespace qz::test
