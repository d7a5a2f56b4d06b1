#pragma once
// The engine's CPU profiler samples the main thread from a thread of its
// own, which wakes at every sampling interval and interrupts the main
// thread. Linux's scheduler tends to place that thread on the main thread's
// processor, where a waking thread does not take the processor from a
// running one before the running one's time slice is over: a frame's burst
// of script right after the wait for the frame then passes unsampled, and
// the profile gives it a small part of its time.

namespace qz {

// Gives the profiler's sampling thread, when it runs, the shortest time
// slice, with which its wake-ups take the processor at once. Called when a
// profile starts; does nothing where the system has no such slices.
void let_profiler_sample_promptly();

}  // namespace qz
