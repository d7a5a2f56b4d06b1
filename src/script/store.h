#pragma once
// localStorage's file beside the game: <stem>.store.json in the game file's
// folder, replaced whole on every save through <stem>.store.part.

#include <optional>
#include <string>

namespace qz {

// Fixes the store path from the game path; no path when the file name has
// no stem. Replaces any earlier value.
void init_store_path(const std::string& game_path);
std::optional<std::string> store_path();

inline constexpr size_t store_size_limit = 1'000'000;

// The stored text, or the empty text when there is none. A file that exists
// but cannot be read as UTF-8 text is first copied aside, with a line on
// standard error, so that the next save does not lose it; one that can be
// neither read nor copied (no descriptor left, an I/O error) is not replaced
// by any save until the path is set again.
std::string load_store();

// Writes the text through the temporary file, flushed to disk, then renamed
// over the store; the old file stays on any failure. Answers whether it saved.
bool save_store(const std::string& text);

}  // namespace qz
