#pragma once
// Elapsed time on the steady clock, for the timing figures.

#include <chrono>

namespace qz {

// Milliseconds from `start` to now.
inline double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qz
