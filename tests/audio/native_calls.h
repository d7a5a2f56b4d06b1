#pragma once
// Calling audio natives in tests: converted arguments, and a fresh thread
// for every case, since the engine lives in its thread's slot and goes,
// closing the device, when the thread ends.

#include <thread>
#include <vector>

#include "bridge/bridge_value.h"

namespace qz::test {

inline NativeResult call(NativeResult (*native)(const NativeArgs&), std::vector<BridgeValue> values = {}) {
    return native(NativeArgs(values));
}

template <class F>
void on_fresh_thread(F body) {
    std::thread thread(body);
    thread.join();
}

}  // namespace qz::test
