#pragma once
// Environment switches. A variable counts as set when it is present and its
// value is valid UTF-8; the value may be empty.

#include <optional>
#include <string>

namespace qz {

std::optional<std::string> env_value(const char* name);
inline bool env_set(const char* name) { return env_value(name).has_value(); }
void env_assign(const char* name, const std::string& value);

}  // namespace qz
