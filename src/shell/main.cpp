#include <string>
#include <vector>

#include "shell/player.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    return qz::run_player(args);
}
