/*
 * Reads environment variables, treating a value that is not valid UTF-8 as absent, and sets them,
 * overwriting any present value.
 */
#include "base/env.h"

#include <cstdlib>

#include "base/text.h"

namespace qz {

std::optional<std::string> env_value(const char* name) {
    const char* raw = std::getenv(name);
    if (raw == nullptr || !is_valid_utf8(raw)) return std::nullopt;
    return std::string(raw);
}

void env_assign(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace qz
