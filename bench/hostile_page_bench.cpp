// Prints what hostile page input costs in the player's script runtime:
// building chains of elements with appendChild, laying out and painting a
// page that holds trees far deeper than markup nests, and the first layout
// of style values and style sheets of up to a million characters (long
// numbers, unclosed url functions and comments). The script is in
// bench/hostile_page_bench.js.

#include "script_bench.h"

int main() {
    return qz::bench::run_script_bench("hostile_page_bench", "",
                                       {qz::bench::bench_script("hostile_page_bench.js")});
}
