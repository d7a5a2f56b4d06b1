#pragma once
// The audio natives of QZN, each taking its converted arguments, and the
// wrappers through which they reach the engine in the AUDIO_ENGINE slot.
// The first audioRate, audioTime, audio or audioBuf call starts the engine;
// audioEnded never does.

#include <cstdint>
#include <string>
#include <vector>

#include "audio/sample_buffer.h"
#include "bridge/bridge_value.h"

namespace qz {

NativeResult audio_time_native(const NativeArgs& args);     // seconds of audio rendered
NativeResult audio_rate_native(const NativeArgs& args);     // output sample rate
NativeResult audio_native(const NativeArgs& args);          // command batch text
NativeResult audio_buf_native(const NativeArgs& args);      // id, rate, channel, channel
NativeResult audio_ended_native(const NativeArgs& args);    // ended source ids
NativeResult audio_decode_native(const NativeArgs& args);   // Base64 file text
NativeResult audio_decoded_native(const NativeArgs& args);  // channel index

// Wrappers over the slot; all but the last make the engine when it is missing.
double native_audio_time();
double native_audio_rate();
void native_audio(std::string text);
void native_audio_buf(uint32_t id, float sample_rate, std::vector<SampleChannel> channels);
// Without an engine: the empty list.
std::vector<uint32_t> native_audio_ended();

}  // namespace qz
