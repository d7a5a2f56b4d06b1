#pragma once
// The process's command-line arguments, recorded once by the entry so that
// later start-up steps can read them, and its standard descriptors.

#include <string>
#include <vector>

namespace qz {

void set_process_arguments(std::vector<std::string> args);
const std::vector<std::string>& process_arguments();

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// the next file or socket opened does not become a standard stream (a
// display's socket that the game's lines would be written into). Called
// first thing, before anything opens a file.
void open_closed_standard_streams();

}  // namespace qz
