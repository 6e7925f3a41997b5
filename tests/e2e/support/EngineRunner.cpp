// EngineRunner.cpp: temporary game folders and a child process with captured output and a time limit.
#include "e2e/support/EngineRunner.h"

#include <lodepng.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// The process's own environment, which the engine's environment starts from.
extern char** environ;

namespace fs = std::filesystem;

namespace e2e {
namespace {

// Parent folders are made first; the file is truncated, and a failed write throws.
void write_file(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// Starts from the runner's variables (entries without '=' are dropped), removes both display
// variables, forces offscreen video and dummy audio, and points save data and HOME into the
// fixture; options.env is applied last, so it wins over any of these. The map yields one entry per
// name, sorted.
std::vector<std::string> engine_environment(const GameFixture& game, const RunOptions& options) {
    std::map<std::string, std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string text = *entry;
        auto eq = text.find('=');
        if (eq != std::string::npos) {
            env[text.substr(0, eq)] = text.substr(eq + 1);
        }
    }
    env.erase("DISPLAY");
    env.erase("WAYLAND_DISPLAY");
    env["SDL_VIDEODRIVER"] = "offscreen";
    env["SDL_AUDIODRIVER"] = "dummy";
    env["XDG_DATA_HOME"] = game.xdg_data_home().string();
    env["HOME"] = (game.root() / "home").string();
    for (const auto& [key, value] : options.env) {
        env[key] = value;
    }
    std::vector<std::string> result;
    for (const auto& [key, value] : env) {
        result.push_back(key + "=" + value);
    }
    return result;
}

// The pointers refer into words' own buffers, so words must outlive the result and stay unchanged;
// the trailing null ends the list as execve needs.
std::vector<char*> c_strings(std::vector<std::string>& words) {
    std::vector<char*> result;
    for (std::string& word : words) {
        result.push_back(word.data());
    }
    result.push_back(nullptr);
    return result;
}

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // O_CLOEXEC closes every pipe end in the child at execve; only the descriptors made by
        // dup2 onto 0, 1 and 2, which do not inherit the flag, survive.
        if (pipe2(fd, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    ~Pipe() {
        close_read();
        close_write();
    }
    void close_read() {
        // Setting -1 makes closing twice harmless, as run and the destructor both close ends.
        if (fd[0] >= 0) close(fd[0]);
        fd[0] = -1;
    }
    void close_write() {
        if (fd[1] >= 0) close(fd[1]);
        fd[1] = -1;
    }
};

}  // namespace

std::string RunResult::describe() const {
    std::ostringstream s;
    s << "exit code " << exit_code << ", signal " << signal << (timed_out ? ", timed out" : "") << "\n--- stdout ---\n"
      << out << "\n--- stderr ---\n" << err;
    return s.str();
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

GameFixture::GameFixture() {
    std::string templ = (fs::temp_directory_path() / "tarnwick-e2e-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place with a unique name and creates the folder.
    if (mkdtemp(templ.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root_ = templ;
    fs::create_directories(root_ / "game" / "data");
    fs::create_directories(root_ / "home");
    fs::create_directories(xdg_data_home());
    fs::copy_file(TW_ENGINE_PATH, engine_path());
    file("scripts/conf.lua", "");
    file("scripts/boot.lua", "function zari.boot(app) return 'nogui' end\n");
    file("scripts/main.lua", "");
}

GameFixture::~GameFixture() {
    std::error_code ignored;
    // Errors are ignored so that the destructor never throws.
    fs::remove_all(root_, ignored);
}

GameFixture& GameFixture::file(const std::string& relative, const std::string& content) {
    write_file(data_dir() / relative, content);
    return *this;
}

GameFixture& GameFixture::remove(const std::string& relative) {
    fs::remove(data_dir() / relative);
    return *this;
}

GameFixture& GameFixture::fixture(const std::string& name) {
    // Files of the same name already in data/ are replaced; other files stay.
    fs::copy(fs::path(TW_FIXTURES_DIR) / name, data_dir(),
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return *this;
}

GameFixture& GameFixture::keeping_app(const std::string& global) {
    return file("scripts/boot.lua", "function zari.boot(app) " + global + " = app return 'nogui' end");
}

GameFixture& GameFixture::windowed() {
    return file("scripts/boot.lua", R"(
function zari.boot(app)
    assert(zari_cpp.SDL_InitSubSystem(zari.SDL_SubSystems.SDL_INIT_VIDEO) == 0, zari_cpp.SDL_GetError())
    assert(zari_cpp.CreateGameWindow(), "no window")
    local renderer = zari_cpp.SDL_CreateRenderer(zari_cpp.GetGameWindow(), -1, 0)
    assert(renderer, zari_cpp.SDL_GetError())
    app:SetRenderer(renderer, false)
end
)");
}

GameFixture& GameFixture::save_file(const std::string& relative, const std::string& content) {
    write_file(save_dir() / relative, content);
    return *this;
}

fs::path GameFixture::save_dir(const std::string& org, const std::string& app) const {
    return xdg_data_home() / org / app;
}

RunResult GameFixture::run(std::vector<std::string> args) const {
    RunOptions options;
    options.args = std::move(args);
    return run(options);
}

RunResult GameFixture::run(const RunOptions& options) const {
    std::vector<std::string> argv_words{engine_path().string()};
    argv_words.insert(argv_words.end(), options.args.begin(), options.args.end());
    // Argument and environment arrays are built before fork, so the child only calls dup2, chdir,
    // execve and _exit.
    std::vector<std::string> env_words = engine_environment(*this, options);
    std::vector<char*> argv = c_strings(argv_words);
    std::vector<char*> envp = c_strings(env_words);

    Pipe in, out, err;
    pid_t pid = fork();
    if (pid < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid == 0) {
        dup2(in.fd[0], STDIN_FILENO);
        dup2(out.fd[1], STDOUT_FILENO);
        dup2(err.fd[1], STDERR_FILENO);
        std::string dir = (root_ / "home").string();
        if (chdir(dir.c_str()) != 0) {
            // Status 126 means the child could not enter home, 127 that execve failed.
            _exit(126);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent closes its copies of the child's ends; otherwise a write end stays open here and
    // the reads below never see end of file.
    in.close_read();
    out.close_write();
    err.close_write();

    // Ignoring SIGPIPE process-wide makes a write to a child that has exited fail with an error
    // instead of killing the test binary.
    signal(SIGPIPE, SIG_IGN);
    if (!options.stdin_text.empty()) {
        // Small inputs fit the pipe buffer; larger ones are written as far as the child reads them.
        const char* data = options.stdin_text.data();
        size_t left = options.stdin_text.size();
        while (left > 0) {
            ssize_t n = write(in.fd[1], data, left);
            // On a write error the rest of the input is dropped.
            if (n <= 0) break;
            data += n;
            left -= static_cast<size_t>(n);
        }
    }
    if (!options.keep_stdin_open) {
        in.close_write();
    }

    RunResult result;
    // With the default 30000 ms limit, each poll waits at most the time left, and a child still
    // running at the deadline is killed with SIGKILL while the output gathered so far is kept.
    auto deadline = std::chrono::steady_clock::now() + options.time_limit;
    pollfd fds[2] = {{out.fd[0], POLLIN, 0}, {err.fd[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_pipes = 2;
    while (open_pipes > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timed_out = true;
            kill(pid, SIGKILL);
            break;
        }
        int ready = poll(fds, 2, static_cast<int>(left.count()));
        // A signal interrupting poll just starts another round; other poll errors end the reading.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Hang-up and error are read too: read then returns 0 or fails, and the slot is set to
            // -1, which poll skips, until both pipes are done.
            if (fds[i].fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                char buffer[65536];
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                    // Only standard output triggers the callback.
                    if (i == 0 && options.on_output) {
                        options.on_output(result.out, pid);
                    }
                } else {
                    fds[i].fd = -1;
                    --open_pipes;
                }
            }
        }
    }
    // Closing here also ends a standard input kept open, so a child waiting on it can finish
    // before waitpid reaps it.
    in.close_write();
    int status = 0;
    waitpid(pid, &status, 0);
    // After a signal exit_code stays -1; a timed-out run thus reports signal 9.
    if (WIFEXITED(status)) {
        result.exit_code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string Image::at(unsigned x, unsigned y) const {
    if (x >= width || y >= height) {
        return "outside";
    }
    // Four bytes per pixel, row by row: in a 10-pixel-wide image, pixel (2, 3) starts at (3 * 10 +
    // 2) * 4 = 128.
    std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return std::to_string(rgba[i]) + "," + std::to_string(rgba[i + 1]) + "," + std::to_string(rgba[i + 2]) + "," +
           std::to_string(rgba[i + 3]);
}

Image read_png(const fs::path& path) {
    Image image;
    if (lodepng::decode(image.rgba, image.width, image.height, path.string()) != 0) {
        // A decode failure gives an empty image with width and height 0, so at() answers "outside"
        // everywhere.
        return {};
    }
    return image;
}

}  // namespace e2e
