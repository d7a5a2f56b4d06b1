#pragma once
// How long tests wait for what they wait for before they count it as hung.

#include <chrono>
#include <thread>

namespace qz::test {

// Past this a run or a wait has hung: the slowest run takes seconds, tens of
// seconds on a loaded machine, so no verdict rests on a shorter limit.
inline constexpr std::chrono::seconds hang_limit{300};
inline constexpr double hang_seconds = static_cast<double>(hang_limit.count());

// Looks every few milliseconds until `holds()` is true (answering true) or
// the hang limit has passed (false): for a state another thread reaches
// without telling anyone.
template <typename Holds>
bool comes_to_hold(Holds holds) {
    const auto hung = std::chrono::steady_clock::now() + hang_limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() > hung) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace qz::test
