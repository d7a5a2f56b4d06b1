#pragma once
// Figures shared by the benchmarks.

#include <algorithm>
#include <chrono>
#include <vector>

namespace qz::bench {

// The middle value of the samples (the upper middle for an even count; 0
// for none).
inline double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds from start until now.
inline double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qz::bench
