// The page's parsers live in layout.js, out of libFuzzer's sight: they are
// fuzzed by mutation inside the player's script runtime instead, from the
// seeds in corpus/layout_parsers/, for a fixed budget. QZ_FUZZ_SECONDS and
// QZ_FUZZ_SEED set a longer run (tools/fuzz.sh layout_parsers).

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/file_text.h"
#include "support/paths.h"

namespace qz {
namespace {

using test::file_text;

double env_number(const char* name, double fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atof(value) : fallback;
}

TEST(LayoutParsersFuzz, NoInputThrowsIntoTheGameOrTakesASecond) {
    const std::filesystem::path corpus = test::source_dir() + "/tests/fuzz/corpus/layout_parsers";
    nlohmann::json seeds = nlohmann::json::array();
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) seeds.push_back(file_text(entry.path()));
    ASSERT_FALSE(seeds.empty());

    const double seconds = env_number("QZ_FUZZ_SECONDS", 3);
    const nlohmann::json budget = {{"seconds", seconds},
                                   {"iterations", seconds > 3 ? 1e12 : 3000},
                                   {"seed", env_number("QZ_FUZZ_SEED", 1)},
                                   {"seeds", seeds}};
    const ScriptList scripts = {
        {"prelude.js", std::string(scripts::prelude_js)},
        {"dom.js", std::string(scripts::dom_js)},
        {"layout.js", std::string(scripts::layout_js)},
        {"budget.js", "globalThis.__fuzz = " + budget.dump(-1, ' ', true) + ";"},
        {"layout_parsers.js", file_text(test::source_dir() + "/tests/fuzz/layout_parsers.js")},
    };
    testing::internal::CaptureStdout();
    auto runtime = ScriptRuntime::create(scripts, 800, 600, 1.0);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(runtime) << runtime.error();
    const size_t at = out.find("QZFUZZ ");
    ASSERT_NE(at, std::string::npos) << out;
    const nlohmann::json result = nlohmann::json::parse(out.substr(at + 7, out.find('\n', at) - at - 7));
    std::cout << "layout_parsers: " << result["runs"] << " executions\n";
    EXPECT_GT(result["runs"].get<double>(), 0);
    EXPECT_TRUE(result["failures"].empty()) << result["failures"].dump(2);
}

}  // namespace
}  // namespace qz
