#include "inspect/profiler_sampling.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace qz {

namespace {

// The name the engine gives its profiler's thread.
constexpr std::string_view sampling_thread_name = "v8:ProfEvntProc";
// The shortest slice the scheduler takes, 0.1 ms; the thread needs a few
// microseconds a sample.
constexpr uint64_t shortest_slice_ns = 100'000;

// The kernel's sched_attr, which the C library does not declare.
struct SchedAttr {
    uint32_t size;
    uint32_t sched_policy;
    uint64_t sched_flags;
    int32_t sched_nice;
    uint32_t sched_priority;
    uint64_t sched_runtime;
    uint64_t sched_deadline;
    uint64_t sched_period;
    uint32_t sched_util_min;
    uint32_t sched_util_max;
};

void shorten_slice(pid_t thread) {
    SchedAttr attr{};
    if (syscall(SYS_sched_getattr, thread, &attr, static_cast<unsigned>(sizeof attr), 0U) != 0) return;
    if (attr.sched_policy != SCHED_OTHER && attr.sched_policy != SCHED_BATCH) return;
    attr.size = sizeof attr;
    attr.sched_flags = 0;
    attr.sched_runtime = shortest_slice_ns;
    syscall(SYS_sched_setattr, thread, &attr, 0U);
}

}  // namespace

void let_profiler_sample_promptly() {
    // The error_code forms never throw, whatever threads end meanwhile.
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::directory_entry& entry = *it;
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name != sampling_thread_name) continue;
        const std::string tid = entry.path().filename().string();
        pid_t thread = 0;
        if (std::from_chars(tid.data(), tid.data() + tid.size(), thread).ec == std::errc()) shorten_slice(thread);
    }
}

}  // namespace qz
