#pragma once
// The player's command line: options, positional arguments and the number
// parsing shared with the host bridge.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

using Arguments = std::vector<std::string>;

// A flag is matched as a whole argument anywhere in the list.
bool has_flag(const Arguments& args, std::string_view flag);

// The rest of the first argument that begins with "--", the key and "=".
std::optional<std::string> option_value(const Arguments& args, std::string_view key);

// The arguments that do not begin with "--", in order (the program path first).
std::vector<std::string> positional_args(const Arguments& args);

// The whole text as a 64-bit float; no trimming.
std::optional<double> parse_number(std::string_view text);

// The text split at every comma, each piece optionally trimmed and parsed
// with parse_number; pieces that do not parse are dropped.
std::vector<double> parse_number_list(std::string_view text, bool trim);

// Removes the extended-length prefix of Windows paths.
std::string strip_verbatim_prefix(std::string_view path);

// The inspector settings that --inspect and --inspect-wait export to the
// environment: QZ_INSPECT, and QZ_TITLE from --title beside them.
struct InspectorExport {
    std::string inspect;
    std::optional<std::string> title;
};
std::optional<InspectorExport> inspector_export(const Arguments& args);

}  // namespace qz
