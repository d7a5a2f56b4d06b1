#pragma once
// What natives receive and answer. Every argument of a native call is
// converted into a BridgeValue before the native runs (typed arrays are
// copied), and every native answers a NativeResult; neither holds script
// memory, so modules take their arguments in this form without V8.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace qz {

struct Undefined {};
struct Null {};

// Tags in variant order: 0 number, 1 text, 2 boolean, 3 float list,
// 4 unsigned 32-bit list, 5 undefined (also null and missing arguments).
using BridgeValue =
    std::variant<double, std::string, bool, std::vector<float>, std::vector<uint32_t>, Undefined>;

double to_number(const BridgeValue& value);
int32_t to_i32(const BridgeValue& value);
uint32_t to_u32(const BridgeValue& value);
uint64_t to_u64(const BridgeValue& value);
float to_f32(const BridgeValue& value);
std::string to_text(const BridgeValue& value);
bool truthy(const BridgeValue& value);

// The list an argument holds, or null when it has another tag.
const std::vector<float>* as_float_list(const BridgeValue& value);
const std::vector<uint32_t>* as_u32_list(const BridgeValue& value);

// Saturating conversions of a number, shared with the command streams.
int32_t saturate_i32(double value);
uint32_t saturate_u32(double value);
float saturate_f32(double value);

// The converted arguments of one call; a position beyond those passed reads
// as undefined.
class NativeArgs {
public:
    explicit NativeArgs(std::span<const BridgeValue> values) : values_(values) {}
    const BridgeValue& operator[](size_t index) const;
    size_t size() const { return values_.size(); }

private:
    std::span<const BridgeValue> values_;
};

// Native memory exposed to script as a Uint8Array. With an owner, every
// script buffer over it shares the owner, so the memory lives until native
// code and the last such buffer let go; without one, native code keeps
// owning it and it must outlive every script reference.
struct NativeView {
    uint8_t* data = nullptr;
    size_t length = 0;
    std::shared_ptr<const void> owner;
};

// Tags in variant order: 0 undefined, 1 null, 2 number, 3 text, 4 bytes
// handed over as a new Uint8Array, 5 list of numbers as an Array, 6 view.
using NativeResult = std::variant<Undefined, Null, double, std::string, std::vector<uint8_t>,
                                  std::vector<double>, NativeView>;

}  // namespace qz
