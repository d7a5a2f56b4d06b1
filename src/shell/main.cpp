#include <string>
#include <vector>

#include "base/process.h"
#include "shell/player.h"

#if defined(__SANITIZE_ADDRESS__)
// In the sanitizer build the player does not look for leaks at exit: SDL_Quit
// closes the display, which unloads the system's GL driver and leaves what
// the driver allocated unreachable, so the check would report only the
// driver. The unit tests check the player's code for leaks.
extern "C" const char* __lsan_default_options() { return "leak_check_at_exit=0"; }
#endif

int main(int argc, char** argv) {
    qz::open_closed_standard_streams();
    std::vector<std::string> args(argv, argv + argc);
    return qz::run_player(args);
}
