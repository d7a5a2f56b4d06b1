/*
 * Builds the benchmark's single JSON line by appending key-value pairs in a fixed order to a
 * string that starts with an opening brace. Keys and texts pass through the JSON library's string
 * escaping, while numbers are formatted here with each key's own decimal count.
 */
#include "shell/benchmark_report.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/number.h"

namespace qz {
namespace {

// A JSON string; bytes that are not UTF-8 become U+FFFD instead of failing.
std::string json_text(const std::string& text) {
    // An indent of -1 gives compact output, and ensure_ascii false keeps UTF-8 as it is. The
    // replace handler substitutes invalid bytes instead of throwing.
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The writer escapes keys and texts; numbers keep their fixed decimals,
// which it would not.
class ReportWriter {
public:
    void text(const char* key, const std::string& value) { raw(key, json_text(value)); }
    void flag(const char* key, bool value) { raw(key, value ? "true" : "false"); }
    void number(const char* key, double value, int decimals) {
        // A NaN or infinity is not valid JSON, so it is written through fixed_text as 0.
        raw(key, fixed_text(std::isfinite(value) ? value : 0, decimals));
    }
    void whole(const char* key, uint64_t value) { raw(key, std::to_string(value)); }
    std::string finish() { return line_ + "}"; }

private:
    void raw(const char* key, const std::string& value) {
        // Before the first pair the line holds only "{", so the first pair gets no comma and each
        // later one is preceded by one.
        line_ += line_.size() == 1 ? "" : ",";
        line_ += json_text(key) + ":" + value;
    }
    std::string line_ = "{";
};

}  // namespace

std::string benchmark_report_line(const BenchmarkReport& report) {
    ReportWriter writer;
    writer.text("where", report_where);
    writer.flag("vsync", report.vsync);
    writer.number("fpsAvg", report.fps_avg, 1);
    writer.whole("fpsLow", report.fps_low);
    writer.number("jsMs", report.js_ms, 3);
    writer.number("gfxMs", report.gfx_ms, 3);
    writer.number("cpuMs", report.cpu_ms, 3);
    writer.number("waitMs", report.wait_ms, 3);
    writer.number("worstMs", report.worst_ms, 1);
    writer.whole("hiddenFrames", report.hidden_frames);
    writer.number("uiUploadsPerFrame", report.ui_uploads_per_frame, 2);
    writer.whole("draws", report.draws);
    writer.whole("objects", report.objects);
    writer.text("gpu", report.gpu);
    return writer.finish();
}

}  // namespace qz
