/*
 * Starts Xvfb with -displayfd so it reports its own display number through a pipe, and names the
 * display from that number. run() starts a program with DISPLAY replaced in its environment and
 * waits for it. The destructor ends the server with SIGTERM and reaps it.
 */
#include "support/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

extern char** environ;

namespace qz::test {
namespace {

// The test's environment with DISPLAY replaced.
std::vector<std::string> environment_with_display(const std::string& display) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry; ++entry) {
        if (!std::string_view(*entry).starts_with("DISPLAY=")) entries.emplace_back(*entry);
    }
    entries.push_back("DISPLAY=" + display);
    return entries;
}

// The pointers refer into texts' strings, so texts must outlive the list; the list ends in the
// null that argv and envp need.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (auto& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
    int number_pipe[2];
    if (pipe(number_pipe) != 0) return;
    // Xvfb picks a free display number and writes it to the pipe once it
    // accepts connections.
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(number_pipe[1]), "-screen", "0",
                                     "1280x1024x24", "-nolisten", "tcp"};
    // pipe() does not set close-on-exec, so the write end stays open in Xvfb under the number
    // passed, while the read end is closed there.
    std::vector<char*> argv = pointers(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, number_pipe[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The test drops its copy of the write end, so the read loop sees end-of-file if Xvfb exits
    // without writing.
    close(number_pipe[1]);
    if (spawned != 0) {
        close(number_pipe[0]);
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd fd = {number_pipe[0], POLLIN, 0};
    // Reads one byte at a time until newline, end-of-file, a read error, or 10 s with nothing new.
    // An empty number leaves ok() false while Xvfb may still run; the destructor ends it all the
    // same.
    while (poll(&fd, 1, 10000) > 0) {
        char c = 0;
        if (read(number_pipe[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(number_pipe[0]);
    if (!number.empty()) name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
}

int PrivateDisplay::run(const std::vector<std::string>& argv_texts) const {
    // argv[0] is searched on PATH by posix_spawnp; with no file actions the program shares the
    // test's standard streams, and death by a signal gives -1.
    if (!ok() || argv_texts.empty()) return -1;
    std::vector<std::string> args = argv_texts;
    std::vector<char*> argv = pointers(args);
    std::vector<std::string> environment = environment_with_display(name_);
    std::vector<char*> envp = pointers(environment);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace qz::test
