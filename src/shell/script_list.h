#pragma once
// The ordered script list: the embedded browser-emulation scripts, one-line
// flag scripts, then three.js, the renderer replacement and the game (script
// mode) or the style and script blocks of an HTML page (page mode).

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "script/script_source.h"

namespace qz {

// The library folder used when neither --lib nor QZ_LIB names one.
inline constexpr const char* default_library_folder = "lib";

Result<ScriptList> build_script_list(const std::string& game_path, const std::optional<std::string>& library_folder,
                                     bool fallback);

// The settings script for a QZ_SETTINGS value, or none when the value is
// not acceptable (too long, or a character outside the allowed set).
std::optional<std::string> settings_script(const std::string& value);

// Page mode's pieces, exposed for tests.
std::string page_style_text(const std::string& page);
// A script's src value, after the first "src=" that a quote or a character
// other than white space follows: in double or single quotes (up to the same
// quote or the end) or unquoted (up to white space or the end); none for an
// inline script.
std::optional<std::string_view> script_src_value(std::string_view attributes);
// The file path a src value names: without its query or fragment, and a
// full URL reduced to its path.
std::string page_script_path(const std::string& src_value);
bool is_bad_page_path(const std::string& path);

}  // namespace qz
