// The shared reader of the JSON texts that scripts hand over.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json_read.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static simdjson::dom::parser parser;
    simdjson::dom::element document;
    (void)qz::parse_script_json(parser, std::string_view(reinterpret_cast<const char*>(data), size), document);
    return 0;
}
