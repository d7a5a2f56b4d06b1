#include "base/file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/text.h"

namespace qz {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// strerror's text without the locale's translation is the reader's text;
// the message matches what the system says for the path.
std::string system_error_text(int code) { return std::strerror(code); }

}  // namespace

Result<std::string> read_binary_file(const std::string& path) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) return error(system_error_text(errno));
    std::string bytes;
    char buffer[1 << 16];
    while (size_t count = std::fread(buffer, 1, sizeof buffer, file.get())) bytes.append(buffer, count);
    if (std::ferror(file.get())) return error(system_error_text(errno));
    return bytes;
}

Result<std::string> read_text_file(const std::string& path) {
    auto bytes = read_binary_file(path);
    if (!bytes) return bytes;
    if (!is_valid_utf8(*bytes)) return error("stream did not contain valid UTF-8");
    return bytes;
}

}  // namespace qz
