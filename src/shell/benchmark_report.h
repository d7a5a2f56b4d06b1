#pragma once
// The one JSON line a benchmark run ends with.

#include <cstdint>
#include <string>

namespace qz {

struct BenchmarkReport {
    bool vsync = true;
    double fps_avg = 0;
    uint32_t fps_low = 0;
    double js_ms = 0;
    double gfx_ms = 0;
    double cpu_ms = 0;
    double wait_ms = 0;
    double worst_ms = 0;
    uint64_t hidden_frames = 0;
    double ui_uploads_per_frame = 0;
    uint32_t draws = 0;
    uint32_t objects = 0;
    std::string gpu;
};

// The GPU layer's short name in the report's "where".
inline constexpr const char* report_where = "qzrt-gl45";

// {"where":…,"vsync":…,…,"gpu":…} without blanks and without a line end;
// numbers with the decimals each key is given, texts escaped as JSON.
std::string benchmark_report_line(const BenchmarkReport& report);

}  // namespace qz
