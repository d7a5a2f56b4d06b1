// What a host writes on the player's standard input in bridge mode: the
// bytes cut into lines (in pieces, as reads deliver them), each line parsed
// as a control line. Every line that comes out is valid UTF-8 within the
// length limit.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "shell/host_bridge.h"
#include "shell/host_line_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // A small limit lets the fuzzer reach the over-long line path.
    qz::HostLineSplitter splitter(64 + data[0]);
    const size_t piece = 1 + data[0] % 32;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size(); at += piece) splitter.feed(bytes.substr(at, piece), lines);
    splitter.finish(lines);
    for (const std::string& line : lines) {
        if (!qz::is_valid_utf8(line)) std::abort();
        (void)qz::parse_host_line(line);
    }
    return 0;
}
