// An HTML page in page mode: its markup split into style and script blocks,
// script paths checked and read from an empty library folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/script_list.h"

namespace {

const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() / ("qz_page_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(made / "lib");
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string page(reinterpret_cast<const char*>(data), size);
    (void)qz::page_style_text(page);
    const std::filesystem::path game = folder() / "page.html";
    {
        std::ofstream out(game, std::ios::binary | std::ios::trunc);
        out << page;
    }
    (void)qz::build_script_list(game.string(), (folder() / "lib").string(), false);
    return 0;
}
