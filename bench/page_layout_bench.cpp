// Prints the cost of laying out and painting a 500-element game interface
// in the player's script runtime: the first paint, a full paint of the
// unchanged page, a paint after one text change, and the repaint of one
// canvas inside the page, each split into layout, paint (recording the
// UI canvas's commands) and the native raster of that batch. The script
// is in bench/page_layout_bench.js.

#include "script_bench.h"

int main() {
    return qz::bench::run_script_bench("page_layout_bench", "globalThis.__benchLayout = layoutPage;\n",
                                       "page_layout_bench.js");
}
