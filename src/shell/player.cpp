#include "shell/player.h"

namespace qz {

int run_player(const std::vector<std::string>&) { return 0; }

}  // namespace qz
