// The store file beside the game, as start-up loads it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "script/store.h"

namespace {

// A folder of this process's own for the game and its store.
const std::filesystem::path& folder() {
    static const std::filesystem::path path = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() / ("qz_store_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path game = folder() / "game.js";
    qz::init_store_path(game.string());
    {
        std::ofstream out(folder() / "game.store.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string text = qz::load_store();
    // Copies of unreadable stores would pile up over a run.
    for (const auto& entry : std::filesystem::directory_iterator(folder())) {
        if (entry.path().filename().string().find(".bad") != std::string::npos) std::filesystem::remove(entry.path());
    }
    return 0;
}
