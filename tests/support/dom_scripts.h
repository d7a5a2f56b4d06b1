#pragma once
// Runs test programs over the player's page scripts (prelude.js, dom.js,
// layout.js with the test probe in its scope, tests/dom/support/setup.js)
// and answers what they reported with check() and done().

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace qz::test {

// The player's layout.js with `text` joined into its scope, before the end
// of its one function.
std::string layout_js_with(const std::string& text);

// The checks that the last script reported, or {"error": text}.
nlohmann::json run_dom_scripts(const std::vector<std::pair<std::string, std::string>>& programs);

}  // namespace qz::test
