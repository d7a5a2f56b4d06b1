/*
 * Reads the player's argument list by plain string matching, with no parser state. Flags and
 * key=value options are found by prefix, positional arguments are whatever lacks the double dash,
 * and number lists are split on commas and parsed piece by piece.
 */
#include "shell/command_line.h"

#include <algorithm>

#include "base/number.h"

namespace qz {

bool has_flag(const Arguments& args, std::string_view flag) {
    return std::find(args.begin(), args.end(), flag) != args.end();
}

std::optional<std::string> option_value(const Arguments& args, std::string_view key) {
    const std::string prefix = "--" + std::string(key) + "=";
    for (const std::string& arg : args) {
        if (arg.starts_with(prefix)) return arg.substr(prefix.size());
    }
    return std::nullopt;
}

std::vector<std::string> positional_args(const Arguments& args) {
    std::vector<std::string> positional;
    for (const std::string& arg : args) {
        if (!arg.starts_with("--")) positional.push_back(arg);
    }
    return positional;
}

std::optional<double> parse_number(std::string_view text) { return parse_decimal(text); }

std::vector<double> parse_number_list(std::string_view text, bool trim) {
    std::vector<double> numbers;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        // The last piece, after the final comma or when there is none, runs to the end of the
        // text.
        std::string_view piece = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        if (trim) piece = trim_white_space(piece);
        if (auto number = parse_number(piece)) numbers.push_back(*number);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return numbers;
}

std::string strip_verbatim_prefix(std::string_view path) {
    constexpr std::string_view unc_prefix = R"(\\?\UNC\)";
    constexpr std::string_view prefix = R"(\\?\)";
    // The UNC form keeps two leading backslashes so the result is still a network path, e.g.
    // \\?\UNC\server\share becomes \\server\share.
    if (path.starts_with(unc_prefix)) return R"(\\)" + std::string(path.substr(unc_prefix.size()));
    if (path.starts_with(prefix)) return std::string(path.substr(prefix.size()));
    return std::string(path);
}

std::optional<InspectorExport> inspector_export(const Arguments& args) {
    // Any argument beginning with --inspect counts, including --inspect-wait and forms with "=".
    // The first one found wins.
    auto inspect = std::find_if(args.begin(), args.end(),
                                [](const std::string& arg) { return arg.starts_with("--inspect"); });
    if (inspect == args.end()) return std::nullopt;
    const size_t equals = inspect->find('=');
    // Without "=" the value is 9229, while --inspect-wait=1234 gives 1234:wait.
    std::string value = equals == std::string::npos ? "9229" : inspect->substr(equals + 1);
    if (inspect->starts_with("--inspect-wait")) value += ":wait";
    return InspectorExport{std::move(value), option_value(args, "title")};
}

}  // namespace qz
