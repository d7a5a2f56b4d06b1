#pragma once
// One entry of the ordered script list: a name (from which the runtime
// derives its origin), the whole source text, and whether its compiled code
// is kept between runs (scripts that rarely change: the embedded ones and
// three.js).

#include <string>
#include <vector>

namespace qz {

struct ScriptSource {
    std::string name;
    std::string source;
    bool cache_code = false;
};

using ScriptList = std::vector<ScriptSource>;

}  // namespace qz
