#include "script/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>

#include "base/file.h"

namespace qz {
namespace {

std::mutex store_mutex;
std::optional<std::string> store_file;

std::string temporary_path(const std::string& path) {
    return std::filesystem::path(path).replace_extension("part").string();
}

// Copies an unreadable store next to it under the first free ".bad" name.
void keep_aside(const std::string& path, const std::string& reason) {
    std::string target = path + ".bad";
    for (int n = 1; std::filesystem::exists(target); ++n) target = path + ".bad" + std::to_string(n);
    std::error_code failure;
    std::filesystem::copy_file(path, target, failure);
    if (failure) {
        std::cerr << "хранилище: файл " << path << " не читается (" << reason << "), копия не удалась: "
                  << failure.message() << std::endl;
    } else {
        std::cerr << "хранилище: файл " << path << " не читается (" << reason << "), копия в " << target
                  << std::endl;
    }
}

bool write_fully(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        written += static_cast<size_t>(count);
    }
    return true;
}

}  // namespace

void init_store_path(const std::string& game_path) {
    const std::filesystem::path path(game_path);
    const std::string stem = path.stem().string();
    std::lock_guard lock(store_mutex);
    if (stem.empty() || !path.has_filename()) {
        store_file.reset();
        return;
    }
    store_file = std::filesystem::path(path).replace_filename(stem + ".store.json").string();
}

std::optional<std::string> store_path() {
    std::lock_guard lock(store_mutex);
    return store_file;
}

std::string load_store() {
    const auto path = store_path();
    if (!path || !std::filesystem::exists(*path)) return {};
    auto text = read_text_file(*path);
    if (!text) {
        keep_aside(*path, text.error());
        return {};
    }
    return std::move(*text);
}

bool save_store(const std::string& text) {
    std::lock_guard lock(store_mutex);
    if (!store_file) return false;
    if (text.size() > store_size_limit) {
        std::cerr << "хранилище: " << text.size() << " байт больше предела " << store_size_limit
                  << ", старый файл оставлен" << std::endl;
        return false;
    }
    const std::string part = temporary_path(*store_file);
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write_fully(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(part.c_str());
        return false;
    }
    return std::rename(part.c_str(), store_file->c_str()) == 0;
}

}  // namespace qz
