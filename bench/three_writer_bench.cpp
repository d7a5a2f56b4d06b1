// Prints the JS time per frame of the three.js scene writer (three_native.js)
// for the default game and for 2,000 separate meshes plus 200 sprites. The
// script runs in node against the built three.js bundle, with a stand-in for
// the player's bridge object (tests/three/harness.js).
#include <cstdlib>
#include <iostream>
#include <string>

int main() {
    const std::string command = std::string("node '") + QZ_SOURCE_DIR + "/tests/three/writer_bench.js'";
    const int status = std::system(command.c_str());
    if (status != 0) {
        std::cerr << "three_writer_bench: " << command << " failed (" << status << ")\n";
        return 1;
    }
    return 0;
}
