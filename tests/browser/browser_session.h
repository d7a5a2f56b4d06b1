#pragma once
// One run of the player's embedded scripts (prelude.js, then dom.js) in the
// real ScriptRuntime, with the natives that they call replaced by the
// stand-ins of support/doubles.js, driven frame by frame from a test.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "qz_scripts.h"
#include "script/script_runtime.h"
#include "support/paths.h"

namespace qz::test {

inline std::string browser_test_file(const std::string& relative) {
    std::ifstream in(source_dir() + "/tests/browser/" + relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct SessionOptions {
    std::string setup = "{}";     // the JSON object read by doubles.js
    std::string before_dom;       // a script run right before dom.js
    uint32_t width = 800;
    uint32_t height = 600;
    double scale = 1.0;
};

inline SessionOptions with_setup(std::string setup) {
    SessionOptions options;
    options.setup = std::move(setup);
    return options;
}

class BrowserSession {
public:
    explicit BrowserSession(const SessionOptions& options = {}) {
        ScriptList scripts = {
            {"setup.js", "globalThis.__setup = " + options.setup + ";"},
            {"prelude.js", std::string(scripts::prelude_js)},
            {"doubles.js", browser_test_file("support/doubles.js")},
        };
        if (!options.before_dom.empty()) scripts.push_back({"before_dom.js", options.before_dom});
        scripts.push_back({"dom.js", std::string(scripts::dom_js)});
        testing::internal::CaptureStdout();
        auto created = ScriptRuntime::create(scripts, options.width, options.height, options.scale);
        log_ += testing::internal::GetCapturedStdout();
        if (!created) {
            ADD_FAILURE() << created.error();
            return;
        }
        runtime_ = std::move(created).value();
    }

    bool ok() const { return runtime_ != nullptr; }

    // The JSON text of a global expression's value ("undefined" for none).
    std::string value(const std::string& expression) {
        const std::string out = captured([&] { runtime_->call_global("__value", {expression}); });
        const std::string marker = "[игра] = ";
        const size_t at = out.rfind(marker);
        if (at == std::string::npos) return "no value: " + out;
        const size_t end = out.find('\n', at);
        return out.substr(at + marker.size(), end - at - marker.size());
    }

    // Runs statements for their effect.
    void run(const std::string& statements) { (void)value("void (() => {" + statements + "})()"); }

    // One frame, 1/60 s after the last.
    void frame() {
        captured([&] {
            const auto result = runtime_->run_frame(time_, 1.0 / 60);
            EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
        });
        time_ += 1.0 / 60;
    }

    // Sets the stand-in clock, then runs one frame.
    void frame_at_clock(double milliseconds) {
        run("__setClock(" + std::to_string(milliseconds) + ")");
        frame();
    }

    void call(const std::string& global, const std::vector<ScriptArg>& args) {
        captured([&] { runtime_->call_global(global, args); });
    }

    // Everything the scripts printed so far.
    const std::string& log() const { return log_; }

private:
    template <class Work>
    std::string captured(Work work) {
        testing::internal::CaptureStdout();
        work();
        std::string out = testing::internal::GetCapturedStdout();
        log_ += out;
        return out;
    }

    std::unique_ptr<ScriptRuntime> runtime_;
    std::string log_;
    double time_ = 0;
};

// An expression and the JSON text of the value it should give.
struct ExpressionCase {
    const char* expression;
    const char* json;
};

inline void expect_values(BrowserSession& session, std::initializer_list<ExpressionCase> cases) {
    for (const ExpressionCase& c : cases) EXPECT_EQ(session.value(c.expression), c.json) << c.expression;
}

}  // namespace qz::test
