/*
 * Builds the ordered list of scripts the runtime loads for a game: embedded shell scripts first,
 * then either the three library file and a game script, or the styles and scripts of an HTML page.
 * build_script_list chooses the library folder and the three file's path from the arguments and
 * environment. For a page, scan_blocks finds style and script blocks, script_src_value and
 * page_script_path reduce a src attribute to a path, is_bad_page_path screens it, and
 * read_library_file reads it only when it resolves inside the folder. A missing game, page or
 * three file is an error; a missing page script is only reported.
 */
#include "shell/script_list.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include <nlohmann/json.hpp>

#include "base/env.h"
#include "base/file.h"
#include "base/json_read.h"
#include "base/text.h"
#include "qz_scripts.h"
#include "script/store.h"
#include "shell/command_line.h"

namespace qz {
namespace {

// Appended to the library folder when QZ_THREE is not set.
constexpr std::string_view three_file = "/velmar/three-0.186.1-fx.js";
// The copy into localStorage runs in a function of its own, so that its
// names are not globals that a game's own declarations would clash with.
constexpr std::string_view settings_template =
    "window.__QZ_SETTINGS = {}; (function () { try { var s = window.__QZ_SETTINGS; if (s && s.volume != null && "
    "window.localStorage) { var o = JSON.parse(localStorage.getItem('quzelle.sound') || '{}'); o.volume = "
    "s.volume; o.muted = !!s.muted; localStorage.setItem('quzelle.sound', JSON.stringify(o)); } } catch (e) {} "
    "})();";

std::string missing_file_text(const std::string& path, const std::string& reason) {
    return "нет файла " + path + ": " + reason;
}

// Letters, digits and the listed punctuation pass; a character such as '(' or ';' or a backslash
// fails, and settings_script then drops the whole value.
bool is_settings_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("{}[]\":,._- ").find(c) != std::string_view::npos;
}

// The list keeps this order: each flag script comes before the embedded script that follows it,
// and settings.js comes after dom.js.
void add_embedded_scripts(ScriptList& list, bool fallback) {
    if (env_set("QZ_INSPECT")) list.push_back({"inspect.js", "globalThis.__QZ_INSPECT = 1;"});
    list.push_back({"prelude.js", std::string(scripts::prelude_js), true});
    if (env_set("QZ_FPSLOG")) list.push_back({"prof.js", "globalThis.__QZ_PROF = 1;"});
    if (fallback) list.push_back({"fallback.js", "globalThis.__QZ_FALLBACK = 1;"});
    list.push_back({"dom.js", std::string(scripts::dom_js), true});
    if (auto value = env_value("QZ_SETTINGS")) {
        if (auto script = settings_script(*value)) list.push_back({"settings.js", std::move(*script)});
    }
    list.push_back({"layout.js", std::string(scripts::layout_js), true});
    list.push_back({"audio.js", std::string(scripts::audio_js), true});
}

// The library folder with every link resolved.
Result<std::filesystem::path> resolved_folder(const std::string& folder) {
    std::error_code failure;
    std::filesystem::path root = std::filesystem::canonical(folder, failure);
    // A folder that does not exist is not an error here: the failure travels in the result and is
    // reported for each page script that names a file.
    if (failure) return error(failure.message());
    return root;
}

// A page script's text, read only when its path, with every link resolved,
// lies inside the resolved library folder: a link cannot lead outside it.
Result<std::string> read_library_file(const Result<std::filesystem::path>& root, const std::string& file) {
    std::error_code failure;
    const std::filesystem::path resolved = std::filesystem::canonical(file, failure);
    // The file is resolved first, so a missing file reports its own reason even when the folder
    // failed.
    if (failure) return error(failure.message());
    if (!root) return error(root.error());
    const std::filesystem::path& folder = root.value();
    // Folder /lib and file /lib/a.js: the folder is used up and "a.js" remains, so it is inside;
    // /lib itself leaves nothing and /library/a.js differs at "library", and both are refused.
    const auto [root_end, inside_end] = std::mismatch(folder.begin(), folder.end(), resolved.begin(), resolved.end());
    if (root_end != folder.end() || inside_end == resolved.end()) return error("outside the library folder");
    return read_text_file(resolved.string());
}

// Calls `visit` with the attribute text and body of every complete
// <tag ...>...</tag> block, scanning from the start of the page.
template <class Visit>
void scan_blocks(const std::string& page, std::string_view open, std::string_view close, Visit visit) {
    size_t position = 0;
    while (true) {
        const size_t tag = page.find(open, position);
        if (tag == std::string::npos) return;
        const size_t body_start = page.find('>', tag + open.size());
        if (body_start == std::string::npos) return;
        const size_t end = page.find(close, body_start + 1);
        // A block without its closing tag ends the scan; no later block is seen.
        if (end == std::string::npos) return;
        visit(std::string_view(page).substr(tag + open.size(), body_start - tag - open.size()),
              std::string_view(page).substr(body_start + 1, end - body_start - 1));
        // Scanning goes on after the closing tag, so an opening tag inside a body is not seen as a
        // block of its own.
        position = end + close.size();
    }
}

ScriptList page_entries(const std::string& page, const std::string& base_folder) {
    ScriptList entries;
    const std::string style = page_style_text(page);
    if (!style.empty()) {
        // The style becomes a JSON string literal; invalid UTF-8 is replaced instead of throwing.
        const std::string literal =
            nlohmann::json(style).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        entries.push_back({"page.css", "if (globalThis.__cssAdd) __cssAdd(" + literal + ");"});
    }
    // Resolved once for all of the page's scripts.
    const Result<std::filesystem::path> root = resolved_folder(base_folder);
    int inline_count = 0;
    scan_blocks(page, "<script", "</script>", [&](std::string_view attributes, std::string_view body) {
        const std::optional<std::string_view> value = script_src_value(attributes);
        if (!value) {
            // Inline scripts are numbered from 1 in page order; src scripts do not count.
            entries.push_back({"страница #" + std::to_string(++inline_count), std::string(body)});
            return;
        }
        const std::string path = page_script_path(std::string(*value));
        if (is_bad_page_path(path)) {
            std::cerr << "скрипт страницы: плохой путь " << one_line_text(path) << std::endl;
            return;
        }
        const std::string file = base_folder + path;
        const bool three = path.find("/three-") != std::string::npos;
        if (auto text = read_library_file(root, file)) {
            entries.push_back({path, std::move(*text), three});
        } else {
            std::cerr << one_line_text(missing_file_text(file, text.error())) << std::endl;
        }
        // three_native.js follows each src whose path holds "/three-", even when that file could
        // not be read.
        if (three) {
            entries.push_back({"three_native.js", std::string(scripts::three_native_js), true});
        }
    });
    return entries;
}

}  // namespace

std::optional<std::string> settings_script(const std::string& value) {
    // Longer values are dropped without a message.
    if (value.size() > 1999) return std::nullopt;
    for (char c : value) {
        if (!is_settings_char(c)) return std::nullopt;
    }
    // The value is inserted into the script as written: anything but an
    // object literal would end the game at start with a syntax error.
    if (json_value_type(value) != simdjson::dom::element_type::OBJECT) {
        std::cerr << "настройки: QZ_SETTINGS не объект JSON, пропущены" << std::endl;
        return std::nullopt;
    }
    // Only the first "{}" is the placeholder; the later ones are literal.
    const size_t placeholder = settings_template.find("{}");
    return std::string(settings_template.substr(0, placeholder)) + value +
           std::string(settings_template.substr(placeholder + 2));
}

std::string page_style_text(const std::string& page) {
    // Every style block's body is joined, each followed by a newline; with no blocks the text
    // stays empty and no page.css entry is made.
    std::string style;
    scan_blocks(page, "<style", "</style>", [&](std::string_view, std::string_view body) {
        style.append(body);
        style.push_back('\n');
    });
    return style;
}

std::optional<std::string_view> script_src_value(std::string_view attributes) {
    constexpr std::string_view space = " \t\n\f\r";
    // A "src=" followed by whitespace or by nothing is skipped, and the search moves on to the
    // next one.
    for (size_t at = attributes.find("src="); at != std::string_view::npos; at = attributes.find("src=", at + 1)) {
        const std::string_view rest = attributes.substr(at + 4);
        if (rest.empty() || space.find(rest.front()) != std::string_view::npos) continue;
        if (rest.front() == '"' || rest.front() == '\'') {
            const std::string_view quoted = rest.substr(1);
            // src="a.js" gives a.js; a quote with no closing match gives the rest of the
            // attributes.
            return quoted.substr(0, quoted.find(rest.front()));
        }
        // src=a.js defer gives a.js.
        return rest.substr(0, rest.find_first_of(space));
    }
    return std::nullopt;
}

std::string page_script_path(const std::string& src_value) {
    // A query or fragment names no part of the file.
    const std::string url = src_value.substr(0, src_value.find_first_of("?#"));
    const size_t scheme = url.find("://");
    // A value with no scheme, such as x.js, is returned as it stands and is then refused for not
    // starting with "/".
    if (scheme == std::string::npos) return url;
    // A full URL keeps only its path: the text up to the next "://" (or the
    // end), from its first "/" on.
    std::string rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find("://"));
    const size_t slash = rest.find('/');
    return slash == std::string::npos ? rest : rest.substr(slash);
}

bool is_bad_page_path(const std::string& path) {
    // The path is appended to the library folder, so only paths that start at the folder's root
    // pass; any ".." or ":" is refused.
    return path.empty() || path.find("..") != std::string::npos || path.find(':') != std::string::npos ||
           path.front() != '/';
}

Result<ScriptList> build_script_list(const std::string& game_path_argument,
                                     const std::optional<std::string>& library_argument, bool fallback) {
    // An empty folder counts as none given: it would make page paths absolute.
    std::optional<std::string> library_folder;
    if (library_argument) library_folder = strip_verbatim_prefix(*library_argument);
    if (library_folder && library_folder->empty()) library_folder.reset();
    const std::string game_path = strip_verbatim_prefix(game_path_argument);
    init_store_path(game_path);

    std::string three_path;
    // QZ_THREE wins even over a library argument.
    if (auto three = env_value("QZ_THREE")) {
        three_path = *three;
    } else {
        three_path = library_folder.value_or(default_library_folder) + std::string(three_file);
    }

    ScriptList list;
    add_embedded_scripts(list, fallback);

    // Any file not ending in .html is a plain game script, loaded after three.js and
    // three_native.js.
    if (!game_path.ends_with(".html")) {
        auto three = read_text_file(three_path);
        if (!three) return error(missing_file_text(three_path, three.error()));
        list.push_back({"three.js", std::move(*three), true});
        list.push_back({"three_native.js", std::string(scripts::three_native_js), true});
        auto game = read_text_file(game_path);
        if (!game) return error(missing_file_text(game_path, game.error()));
        list.push_back({game_path, std::move(*game)});
        return list;
    }

    auto page = read_text_file(game_path);
    if (!page) return error(missing_file_text(game_path, page.error()));
    // The page's folder is the argument, then a non-empty QZ_LIB, then the default; the three path
    // above is not used for pages.
    std::string base_folder = default_library_folder;
    if (library_folder) {
        base_folder = *library_folder;
    } else if (auto lib = env_value("QZ_LIB"); lib && !lib->empty()) {
        base_folder = *lib;
    }
    for (ScriptSource& entry : page_entries(*page, base_folder)) list.push_back(std::move(entry));
    return list;
}

}  // namespace qz
