/*
 * Spawns the player with three pipes for its standard streams and a filtered environment.
 * PlayerProcess drains the output pipes through collect(), which each wait, write and finish goes
 * through, so a full pipe does not stall the player. finish() reads until both read streams end or
 * time runs out, reaps the child (killing it past the limit) and picks up what the pipes still
 * hold. run_player chains these steps for a one-shot run, and the X11 helpers find top-level
 * windows by title to close them or read their geometry.
 */
#include "support/player_run.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/paths.h"

extern char** environ;

namespace qz::test {
namespace {

using Clock = std::chrono::steady_clock;

// The test's environment without the player's own QZ_ variables (a test
// names those it wants), with the options' changes.
std::vector<std::string> child_environment(const PlayerOptions& options) {
    // The map keeps one value per name, the last seen winning, and flattens sorted by name;
    // entries without '=' and every QZ_ variable are dropped.
    std::map<std::string, std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals == std::string::npos || text.starts_with("QZ_")) continue;
        merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    // Defaults are added only when the environment lacks them; unset_env then removes names and
    // env sets values last, so options override both the environment and these defaults.
    if (!merged.count("MESA_SHADER_CACHE_DIR")) merged["MESA_SHADER_CACHE_DIR"] = binary_dir() + "/mesa-cache";
    if (!merged.count("SDL_AUDIODRIVER")) merged["SDL_AUDIODRIVER"] = "dummy";
    for (const auto& name : options.unset_env) merged.erase(name);
    for (const auto& [name, value] : options.env) merged[name] = value;
    std::vector<std::string> flat;
    for (const auto& [name, value] : merged) flat.push_back(name + "=" + value);
    return flat;
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Setting fd to -1 makes later calls and the destructor skip a descriptor already closed.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Calls `visit` with each top-level X window and its title until it answers true.
template <typename Visit>
void for_each_titled_window(Display* display, Visit visit) {
    // XQueryTree overwrites root with the root it reports; only direct children of the root are
    // visited.
    Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) return;
    bool done = false;
    for (unsigned i = 0; i < count && !done; ++i) {
        char* name = nullptr;
        // Windows without a title make XFetchName fail or give null, and are skipped.
        if (XFetchName(display, children[i], &name) && name) {
            done = visit(children[i], std::string(name));
            XFree(name);
        }
    }
    if (children) XFree(children);
}

}  // namespace

PlayerProcess::PlayerProcess(const PlayerOptions& options) {
    // A player that exits while the test writes must not end the test.
    signal(SIGPIPE, SIG_IGN);
    int out_pipe[2], err_pipe[2], in_pipe[2];
    // On failure pid_ stays -1, so started() answers false.
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) return;
    if (options.pipe_bytes > 0) {
        // Sizing the read end sizes the whole pipe; the kernel may round the size up.
        for (int fd : {out_pipe[0], err_pipe[0]}) fcntl(fd, F_SETPIPE_SZ, options.pipe_bytes);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The player runs from the source root, as a user starts it.
    const std::string root = source_dir();
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    // After the dup2 steps the child closes all six original ends, so it holds only 0, 1 and 2; a
    // kept copy of in_pipe[1] would mean closing the test's end never gave the player end-of-file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    // These closes run after the dup2 steps, so the player starts with those standard descriptors
    // closed.
    for (int fd : options.closed_streams) posix_spawn_file_actions_addclose(&actions, fd);

    const std::string program = options.program.empty() ? player_path() : options.program;
    std::vector<std::string> arguments = {program};
    arguments.insert(arguments.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv;
    // argv and envp point into arguments' and environment's strings, which must outlive
    // posix_spawn.
    for (auto& arg : arguments) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = child_environment(options);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The player starts with the default signal actions, as from a shell,
    // not with the test's ignored SIGPIPE.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // posix_spawn answers an error number instead of setting errno; pid is meaningful only when it
    // answers 0.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The test drops the child's ends, so end-of-file on an output pipe comes once every process
    // holding its write end has closed it.
    close(in_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    in_fd_ = in_pipe[1];
    out_fd_ = out_pipe[0];
    err_fd_ = err_pipe[0];
    // The test's ends of the streams the player does not have.
    int* ends[3] = {&in_fd_, &out_fd_, &err_fd_};
    // Index 0 closes in_fd_, 1 out_fd_, 2 err_fd_: the test's end of each stream the player starts
    // without.
    for (int fd : options.closed_streams) {
        if (fd >= 0 && fd <= 2) close_fd(*ends[fd]);
    }
    if (spawned != 0) {
        close_fd(in_fd_);
        close_fd(out_fd_);
        close_fd(err_fd_);
        return;
    }
    pid_ = pid;
    // Only standard input is nonblocking, so send() never blocks in write; the output ends stay
    // blocking and are read only after poll reports them ready.
    fcntl(in_fd_, F_SETFL, fcntl(in_fd_, F_GETFL) | O_NONBLOCK);
}

PlayerProcess::~PlayerProcess() {
    close_fd(in_fd_);
    close_fd(out_fd_);
    close_fd(err_fd_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool PlayerProcess::collect(int timeout_ms, bool* input_writable) {
    int* streams[2] = {&out_fd_, &err_fd_};
    std::string* sinks[2] = {&run_.out, &run_.err};
    // A stream the test stopped reading maps to -1, which poll ignores, so its pipe keeps its
    // bytes and can fill.
    const auto read_fd = [&](int i) { return unread_[i] ? -1 : *streams[i]; };
    const auto any_read = [&] { return read_fd(0) >= 0 || read_fd(1) >= 0; };
    if (!any_read()) return false;
    pollfd fds[3] = {{read_fd(0), POLLIN, 0}, {read_fd(1), POLLIN, 0}, {input_writable ? in_fd_ : -1, POLLOUT, 0}};
    // On timeout or poll error nothing is read, input_writable keeps the caller's value, and true
    // tells callers to keep looping.
    if (poll(fds, 3, timeout_ms) <= 0) return true;
    for (int i = 0; i < 2; ++i) {
        // POLLHUP or POLLERR also leads to a read, which then gives 0 or -1 and closes that
        // stream; each ready stream gets one read of up to 64 KiB per call.
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[65536];
        const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
        if (count > 0) {
            sinks[i]->append(buffer, static_cast<size_t>(count));
        } else {
            close_fd(*streams[i]);
        }
    }
    if (input_writable) *input_writable = (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0;
    return any_read();
}

void PlayerProcess::collect_rest(int& fd, std::string& sink) {
    if (fd < 0) return;
    // Nonblocking makes the loop stop at an empty pipe instead of waiting while another process
    // still holds the write end.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    char buffer[65536];
    ssize_t count = 0;
    while ((count = read(fd, buffer, sizeof buffer)) > 0) sink.append(buffer, static_cast<size_t>(count));
    close_fd(fd);
}

bool PlayerProcess::send(std::string_view bytes, double seconds) {
    const auto start = Clock::now();
    // Each round first collects output for up to 50 ms, so a player blocked writing a full output
    // pipe can go on and read its input; a partial write leaves the rest for later rounds.
    while (!bytes.empty()) {
        if (in_fd_ < 0 || seconds_since(start) > seconds) return false;
        bool writable = false;
        collect(50, &writable);
        if (!writable) continue;
        const ssize_t written = write(in_fd_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<size_t>(written));
        } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
    return true;
}

void PlayerProcess::close_input() { close_fd(in_fd_); }

void PlayerProcess::close_output() { close_fd(out_fd_); }

size_t PlayerProcess::unread_bytes(int fd) {
    int bytes = 0;
    // FIONREAD counts bytes waiting in the pipe; a closed descriptor or failed ioctl gives 0.
    if (fd < 0 || ioctl(fd, FIONREAD, &bytes) != 0) return 0;
    return static_cast<size_t>(bytes);
}

bool PlayerProcess::wait_for_output(std::string_view text, double seconds) {
    const auto start = Clock::now();
    while (run_.out.find(text) == std::string::npos) {
        // The text is looked for once more on timeout or end, since the last collect may have
        // brought it.
        if (seconds_since(start) > seconds || !collect(50)) return run_.out.find(text) != std::string::npos;
    }
    return true;
}

bool PlayerProcess::pump(double seconds) {
    const auto start = Clock::now();
    while (seconds_since(start) < seconds) {
        if (!collect(10)) return false;
    }
    return true;
}

PlayerRun PlayerProcess::finish(double seconds) {
    const auto start = Clock::now();
    // Reads until no read stream is open; past the limit the player is killed and the loop left.
    while (collect(50)) {
        if (seconds_since(start) > seconds) {
            run_.timed_out = true;
            kill(pid_, SIGKILL);
            break;
        }
    }
    // Closing input first lets a player waiting on standard input see end-of-file and exit.
    close_fd(in_fd_);
    if (pid_ > 0) {
        // An unread pipe may hold the player: past the limit it is killed.
        const auto exited = [&](int options) {
            int status = 0;
            if (waitpid(pid_, &status, options) != pid_) return false;
            pid_ = -1;
            run_.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            run_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            return true;
        };
        // Polls every 10 ms; both loops count from the same start, so `seconds` bounds all of
        // finish. After SIGKILL, exited(0) blocks until the child is reaped.
        while (!exited(WNOHANG)) {
            if (seconds_since(start) > seconds) {
                run_.timed_out = true;
                kill(pid_, SIGKILL);
                exited(0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // What the unread pipes still hold, the player gone.
    collect_rest(out_fd_, run_.out);
    collect_rest(err_fd_, run_.err);
    return run_;
}

PlayerRun run_player(const PlayerOptions& options) {
    const auto start = Clock::now();
    PlayerProcess player(options);
    // A failed spawn gives the default PlayerRun: exit_code -1, empty output, not timed out.
    if (!player.started()) return {};
    // send may give up at the limit; input is closed either way so the player sees end-of-file.
    if (!options.stdin_text.empty()) player.send(options.stdin_text, options.time_limit_seconds);
    player.close_input();
    if (options.action) {
        // The action is tried before each 50 ms pump while output holds action_after_output (an
        // empty text matches at once); the loop ends when it answers true, both output streams
        // close, or time runs out.
        while (seconds_since(start) < options.time_limit_seconds) {
            if (player.out().find(options.action_after_output) != std::string::npos && options.action(player.pid()))
                break;
            if (!player.pump(0.05)) break;
        }
    }
    // finish gets what is left of the limit: 10 s with 9.5 s spent gives 0.5 s; past it, 0, so
    // finish kills the player after its first collect that returns true.
    return player.finish(std::max(0.0, options.time_limit_seconds - seconds_since(start)));
}

// "a\nb\n" gives {"a", "b"} and "a\n\nb" gives {"a", "", "b"}: a trailing newline adds no empty
// line, and empty text gives none.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string without_stack_lines(const std::string& log) {
    std::string kept;
    for (const std::string& line : lines_of(log)) {
        // Each kept line gets a newline, so the result ends with one even when the log did not.
        if (!line.starts_with("[игра]     at ")) kept += line + "\n";
    }
    return kept;
}

bool close_window_titled(const std::string& title, const std::string& display_name) {
    // An empty name passes null, so XOpenDisplay uses DISPLAY.
    Display* display = XOpenDisplay(display_name.empty() ? nullptr : display_name.c_str());
    if (display == nullptr) return false;
    bool sent = false;
    const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    const Atom delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    for_each_titled_window(display, [&](Window window, const std::string& name) {
        if (name != title) return false;
        // A WM_PROTOCOLS client message with format 32 carries longs: l[0] the WM_DELETE_WINDOW
        // atom, l[1] the time. Only the first window with the title gets it, and `sent` tells only
        // that it went out.
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
        sent = true;
        return true;
    });
    XCloseDisplay(display);
    return sent;
}

WindowState window_titled(const std::string& title) {
    WindowState state;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return state;
    // A titled window whose attributes cannot be read is skipped and the search goes on; x and y
    // are relative to the root, its parent.
    for_each_titled_window(display, [&](Window window, const std::string& name) {
        if (name != title) return false;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) return false;
        state.found = true;
        state.mapped = attributes.map_state != IsUnmapped;
        state.x = attributes.x;
        state.y = attributes.y;
        state.width = static_cast<unsigned>(attributes.width);
        state.height = static_cast<unsigned>(attributes.height);
        return true;
    });
    XCloseDisplay(display);
    return state;
}

}  // namespace qz::test
