#include "script/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>

#include "base/json_read.h"
#include "base/text.h"

namespace qz {
namespace {

std::mutex store_mutex;
std::optional<std::string> store_file;
std::set<std::string> kept_aside;  // stores already copied aside in this run
// The store exists but could be neither read nor copied aside: a save of
// this run would replace progress the game never saw, so none is made.
bool left_unread = false;
bool told_unread = false;  // the refusal is said once: localStorage retries every second

std::string temporary_path(const std::string& path) {
    return std::filesystem::path(path).replace_extension("part").string();
}

std::string system_error_text(int code) { return std::strerror(code); }

// Closes a file descriptor when it goes.
struct FileDescriptor {
    int fd = -1;
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

bool write_fully(int fd, std::string_view bytes);

// Copies the whole open file into `target`, created anew.
bool copy_open_file(int fd, const std::string& target) {
    FileDescriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return false;
    char buffer[1 << 16];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        if (!write_fully(out.fd, std::string_view(buffer, static_cast<size_t>(count)))) return false;
    }
}

void leave_unread() {
    std::lock_guard lock(store_mutex);
    left_unread = true;
}

// Reports a store that cannot be used and, when `fd` is an open regular
// file, copies it next to it under the first free ".bad" name, so that the
// next save does not lose it. Each store is reported and copied once per run.
// With `unread`, the file could not be opened or examined although it is
// there, so the saves of this run leave it alone.
void keep_aside(const std::string& path, int fd, const std::string& reason, bool unread = false) {
    {
        std::lock_guard lock(store_mutex);
        if (!kept_aside.insert(path).second) return;
    }
    if (fd < 0) {
        std::cerr << one_line_text("хранилище: файл " + path + " не читается (" + reason + ")") << std::endl;
        if (unread) leave_unread();
        return;
    }
    std::string target = path + ".bad";
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(target)); ++n) {
        target = path + ".bad" + std::to_string(n);
    }
    if (copy_open_file(fd, target)) {
        std::cerr << one_line_text("хранилище: файл " + path + " не читается (" + reason + "), копия в " + target)
                  << std::endl;
    } else {
        const int failure = errno;
        std::cerr << one_line_text("хранилище: файл " + path + " не читается (" + reason +
                                   "), копия не удалась: " + system_error_text(failure))
                  << std::endl;
        leave_unread();
    }
}

bool write_fully(int fd, std::string_view text) {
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
    left_unread = false;
    told_unread = false;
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
    if (!path) return {};
    // Non-blocking, so that a FIFO in the store's place cannot stop the
    // start; only a regular file is read, and never past the size limit.
    FileDescriptor file(::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.fd < 0) {
        if (errno != ENOENT) keep_aside(*path, -1, system_error_text(errno), true);
        return {};
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) {
        keep_aside(*path, -1, system_error_text(errno), true);
        return {};
    }
    if (!S_ISREG(status.st_mode)) {
        keep_aside(*path, -1, "not a regular file");
        return {};
    }
    std::string text(store_size_limit + 1, '\0');
    size_t length = 0;
    while (length < text.size()) {
        const ssize_t count = ::read(file.fd, text.data() + length, text.size() - length);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            keep_aside(*path, file.fd, system_error_text(errno));
            return {};
        }
        if (count == 0) break;
        length += static_cast<size_t>(count);
    }
    if (length > store_size_limit) {
        keep_aside(*path, file.fd, "longer than " + std::to_string(store_size_limit) + " bytes");
        return {};
    }
    text.resize(length);
    if (!is_valid_utf8(text)) {
        keep_aside(*path, file.fd, "stream did not contain valid UTF-8");
        return {};
    }
    // localStorage saves a JSON object (and reads an array too); anything
    // else, such as a truncated file, is kept aside before a save replaces
    // it. The text is still answered as it is.
    const auto type = json_value_type(text);
    if (!text.empty() && type != simdjson::dom::element_type::OBJECT &&
        type != simdjson::dom::element_type::ARRAY) {
        keep_aside(*path, file.fd, "not a JSON object");
    }
    return text;
}

bool save_store(const std::string& text) {
    std::lock_guard lock(store_mutex);
    if (!store_file) return false;
    if (left_unread) {
        if (!std::exchange(told_unread, true)) {
            std::cerr << "хранилище: файл " << one_line_text(*store_file)
                      << " не прочитан, сохранения этого запуска его не заменят" << std::endl;
        }
        return false;
    }
    if (text.size() > store_size_limit) {
        std::cerr << "хранилище: " << text.size() << " байт больше предела " << store_size_limit
                  << ", старый файл оставлен" << std::endl;
        return false;
    }
    const std::string part = temporary_path(*store_file);
    // Whatever stands at the temporary path (a link, a FIFO) goes first, so
    // the text is written into a new file of its own.
    ::unlink(part.c_str());
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = write_fully(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), store_file->c_str()) != 0) {
        ::unlink(part.c_str());
        return false;
    }
    return true;
}

}  // namespace qz
