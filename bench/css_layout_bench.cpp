// Prints the cost of the page UI's CSS in the player's script runtime:
// parsing a 50 KB style sheet, applying it as rules to a 1,000-element
// tree, computing the styles of that tree (what every page layout begins
// with), and putting a STYLE element into that page and taking it out
// again after many other sheets. The script is in bench/css_layout_bench.js.

#include "script_bench.h"

int main() {
    return qz::bench::run_script_bench("css_layout_bench", "globalThis.__benchComputeAll = computeAll;\n",
                                       {qz::bench::bench_script("css_layout_bench.js")});
}
