#pragma once
// Conversions between V8 values and the bridge's values.

#include <optional>
#include <string>

#include <v8.h>

#include "bridge/bridge_value.h"

namespace qz {

// UTF-8 with unpaired surrogates replaced.
std::string utf8_text(v8::Isolate* isolate, v8::Local<v8::String> text);

// The exception's string form; empty when that conversion throws, and
// "ошибка JS" when there is no exception.
std::string exception_text(v8::Isolate* isolate, const v8::TryCatch& try_catch);

// The line of the exception's message, or 0.
int exception_line(v8::Local<v8::Context> context, const v8::TryCatch& try_catch);

// One argument of a native call; nothing when its string conversion threw
// (the exception stays pending for the script).
std::optional<BridgeValue> bridge_value_from_js(v8::Local<v8::Context> context, v8::Local<v8::Value> value);

// The longest bytes answer a script array can take; a longer one would end
// the engine with a fatal error.
inline constexpr size_t max_script_bytes = v8::TypedArray::kMaxLength;

// The bytes themselves, or, when they are longer than `limit`, empty bytes
// and one line on standard error.
std::vector<uint8_t> bytes_for_script(std::vector<uint8_t> bytes, size_t limit = max_script_bytes);

// The script value of a native's result; undefined results leave it unset.
void set_native_result(v8::Isolate* isolate, const v8::FunctionCallbackInfo<v8::Value>& info,
                       NativeResult result);

}  // namespace qz
