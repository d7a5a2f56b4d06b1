/*
 * Stores compiled script code in files named by a 64-bit hash of the source, seeded with a hash of
 * the engine version, so a new engine version never finds the old files. Each file is the magic
 * text, an 8-byte hash of the code in native byte order, then the code; load checks all three, and
 * store writes a temporary file and renames it over the final name.
 */
#include "script/code_cache.h"

#include <unistd.h>
#include <xxhash.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/env.h"
#include "base/file.h"

namespace qz {
namespace {

constexpr std::string_view file_magic = "qzcode1\n";
constexpr size_t header_bytes = file_magic.size() + 8;

std::string hex64(uint64_t value) {
    char text[17];
    // Zero-padded to 16 digits, so every file name has the same length.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string executable_folder() {
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.parent_path().string();
}

}  // namespace

std::optional<CodeCache> CodeCache::from_environment(std::string_view engine_version) {
    // Set but empty turns the cache off; unset falls back to the executable's folder, and gives no
    // cache when that link cannot be read.
    if (auto folder = env_value("QZ_CODE_CACHE")) {
        if (folder->empty()) return std::nullopt;
        return CodeCache(*folder, engine_version);
    }
    const std::string beside = executable_folder();
    if (beside.empty()) return std::nullopt;
    return CodeCache(beside + "/code-cache", engine_version);
}

CodeCache::CodeCache(std::string folder, std::string_view engine_version)
    : folder_(std::move(folder)), salt_(XXH3_64bits(engine_version.data(), engine_version.size())) {}

std::string CodeCache::file_for(std::string_view source) const {
    const uint64_t key = XXH3_64bits_withSeed(source.data(), source.size(), salt_);
    return folder_ + "/" + hex64(key) + ".code";
}

std::optional<std::string> CodeCache::load(std::string_view source) const {
    auto bytes = read_binary_file(file_for(source));
    // A file must be longer than its header, so one holding no code is refused as well.
    if (!bytes || bytes->size() <= header_bytes || !bytes->starts_with(file_magic)) return std::nullopt;
    uint64_t check = 0;
    std::memcpy(&check, bytes->data() + file_magic.size(), sizeof check);
    const std::string_view code = std::string_view(*bytes).substr(header_bytes);
    if (XXH3_64bits(code.data(), code.size()) != check) return std::nullopt;
    // The header is cut off in place, leaving only the code to return.
    bytes->erase(0, header_bytes);
    return std::move(*bytes);
}

bool CodeCache::writable() const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return !error && ::access(folder_.c_str(), W_OK) == 0;
}

bool CodeCache::store(std::string_view source, std::span<const uint8_t> code) const {
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error) return false;
    const std::string path = file_for(source);
    // The process id keeps two processes storing the same source from sharing one temporary file.
    const std::string part = path + "." + std::to_string(::getpid()) + ".part";
    const uint64_t check = XXH3_64bits(code.data(), code.size());
    std::array<char, sizeof check> check_bytes{};
    std::memcpy(check_bytes.data(), &check, sizeof check);
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(file_magic.data(), static_cast<std::streamsize>(file_magic.size()));
        out.write(check_bytes.data(), check_bytes.size());
        out.write(reinterpret_cast<const char*>(code.data()), static_cast<std::streamsize>(code.size()));
        out.close();
        // A failed write leaves no partial file behind, and the final name is never touched.
        if (!out) {
            std::filesystem::remove(part, error);
            return false;
        }
    }
    std::filesystem::rename(part, path, error);
    if (!error) return true;
    std::filesystem::remove(part, error);
    return false;
}

}  // namespace qz
