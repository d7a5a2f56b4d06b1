// The page's parsers live in layout.js, out of libFuzzer's sight: they are
// fuzzed by mutation inside the player's script runtime instead, from the
// seeds in corpus/layout_parsers/: the seeds themselves, then 3,000 mutated
// inputs from a fixed seed. QZ_FUZZ_SECONDS and QZ_FUZZ_SEED set a timed
// run of random inputs instead (tools/fuzz.sh layout_parsers).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

TEST(LayoutParsersFuzz, NoInputThrowsIntoTheGame) {
    const std::filesystem::path corpus = test::source_dir() + "/tests/fuzz/corpus/layout_parsers";
    // In name order: the folder's own order differs between file systems.
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(corpus), {});
    std::sort(files.begin(), files.end());
    nlohmann::json seeds = nlohmann::json::array();
    for (const auto& file : files) seeds.push_back(file_text(file));
    ASSERT_FALSE(seeds.empty());

    // A fixed number of inputs from a fixed seed, unless a timed run is asked for.
    nlohmann::json budget = {{"iterations", 3000}, {"seed", env_number("QZ_FUZZ_SEED", 1)}, {"seeds", seeds}};
    const double seconds = env_number("QZ_FUZZ_SECONDS", 0);
    if (seconds > 0) {
        budget["seconds"] = seconds;
        budget["iterations"] = 1e12;
    }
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
