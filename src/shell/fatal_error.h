#pragma once
// Ends the process at a failed step of the player itself, exit code 1.

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "base/text.h"

namespace qz {

[[noreturn]] inline void fatal_error(std::string_view step) {
    std::cerr << "qzrt: " << one_line_text(step) << std::endl;
    std::exit(1);
}

}  // namespace qz
