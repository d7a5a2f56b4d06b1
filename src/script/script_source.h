#pragma once
// One entry of the ordered script list: a name (from which the runtime
// derives its origin) and the whole source text.

#include <string>
#include <vector>

namespace qz {

struct ScriptSource {
    std::string name;
    std::string source;
};

using ScriptList = std::vector<ScriptSource>;

}  // namespace qz
