// Time from starting the program to its first painted main window, against a bare Qt
// Widgets window started the same way, alternated in one run. Run it with a display
// (xvfb-run) or with QT_QPA_PLATFORM=offscreen. Counters: orvane_ms and bare_ms (means
// per start) and ratio (orvane / bare).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A private home for the started programs, and a copy of the program beside the
// configuration it reads from its own folder.
struct Sandbox
{
    fs::path root;
    fs::path program;
    std::vector<std::string> environment;

    Sandbox()
    {
        char pattern[] = "/tmp/orvane-bench-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "host");
        program = root / "host" / "orvane";
        fs::copy_file(ORVANE_PROGRAM, program);
        fs::copy_file(ORVANE_DEV_CONFIG, root / "host" / "orvane.json");
        for (char **entry = environ; *entry; ++entry) {
            const std::string item = *entry;
            if (item.rfind("HOME=", 0) != 0 && item.rfind("XDG_", 0) != 0)
                environment.push_back(item);
        }
        environment.push_back("HOME=" + root.string());
        environment.push_back("XDG_CONFIG_HOME=" + (root / "config").string());
        environment.push_back("XDG_DATA_HOME=" + (root / "data").string());
        environment.push_back("XDG_RUNTIME_DIR=" + root.string());
        environment.push_back("ORVANE_EXIT_AFTER_FIRST_PAINT=1");
    }
    ~Sandbox() { fs::remove_all(root); }
};

// Starts the program and returns the milliseconds until it reports its first paint,
// or nothing when it fails or takes longer than 30 s.
std::optional<double> timeToFirstPaint(const Sandbox &sandbox, const std::string &program)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> env;
    for (const std::string &item : sandbox.environment)
        env.push_back(const_cast<char *>(item.c_str()));
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};

    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }

    std::string output;
    std::optional<double> elapsedMs;
    pollfd reader{pipeEnds[0], POLLIN, 0};
    while (!elapsedMs && poll(&reader, 1, 30000) > 0) {
        char buffer[256];
        const ssize_t count = read(pipeEnds[0], buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, static_cast<size_t>(count));
        if (output.find("first-paint") != std::string::npos)
            elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    close(pipeEnds[0]);
    if (!elapsedMs)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return elapsedMs;
}

void BM_StartupToFirstPaint(benchmark::State &state)
{
    const Sandbox sandbox;
    const std::string orvane = sandbox.program.string();
    const std::string bare = BARE_WINDOW_PROGRAM;
    // The first start seeds the database and warms the caches of both.
    if (!timeToFirstPaint(sandbox, bare) || !timeToFirstPaint(sandbox, orvane)) {
        state.SkipWithError("a program did not report its first paint (is there a display?)");
        return;
    }
    double orvaneTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const std::optional<double> bareMs = timeToFirstPaint(sandbox, bare);
        const std::optional<double> orvaneMs = timeToFirstPaint(sandbox, orvane);
        if (!bareMs || !orvaneMs) {
            state.SkipWithError("a program did not report its first paint");
            return;
        }
        bareTotal += *bareMs;
        orvaneTotal += *orvaneMs;
        state.SetIterationTime(*orvaneMs / 1000.0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["orvane_ms"] = orvaneTotal / runs;
    state.counters["bare_ms"] = bareTotal / runs;
    state.counters["ratio"] = orvaneTotal / bareTotal;
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
