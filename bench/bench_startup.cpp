// Start-up time and idle memory of the program against a bare Qt Widgets window
// (bare_window) started the same way, the two alternated in one run so that both see the
// same machine load. Run it with a display: xvfb-run -a bench/bench_startup (or
// QT_QPA_PLATFORM=offscreen, which leaves out the X server's share).
//
// BM_StartupToFirstPaint, one program start of each per iteration, medians over the
// iterations (the first start of each, which seeds the database and warms the file
// cache, is not counted):
//   orvane_ms, bare_ms   wall time from just before posix_spawn() to the moment this
//                        process reads "first-paint" from the child's stdout. It holds
//                        exec, loading and relocating the shared libraries, static
//                        initialisers, the application's start-up, building the first
//                        screen and its first paint, flushed to the display server.
//   gap_ms               orvane_ms - bare_ms (the difference of the two medians).
//   orvane_main_ms, bare_main_ms
//                        the child's own figure: from the first line of main() to the
//                        end of the first paint (QElapsedTimer), so without exec, the
//                        dynamic loader and static initialisers.
//   orvane_cpu_ms, bare_cpu_ms
//                        user + system CPU time of the child and all its threads, from
//                        exec to exit (the child quits right after its first paint), from
//                        wait4(); steadier than wall time on a loaded machine.
//   orvane_peak_mb, bare_peak_mb
//                        peak resident memory of the child over that run (ru_maxrss).
//
// BM_IdleMemory, one start of each per iteration, medians over the iterations:
//   orvane_idle_mb, bare_idle_mb
//                        resident memory (VmRSS of /proc/<pid>/status) kIdleAfter after
//                        the start: past the splash and the held "no user" event, with
//                        the first page built and shown; then the child is ended with
//                        SIGTERM. Both include the window's shared-memory back buffer.
//   gap_mb               orvane_idle_mb - bare_idle_mb.
#include "median.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kIdleAfter = std::chrono::seconds(4);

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
    }
    ~Sandbox() { fs::remove_all(root); }
};

struct Child
{
    pid_t pid = 0;
    int output = -1; // the read end of the child's stdout
    Clock::time_point started;
};

// Starts the program in the sandbox with its stdout on a pipe and stderr discarded.
std::optional<Child> start(const Sandbox &sandbox, const std::string &program, bool exitAfterFirstPaint)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> environment = sandbox.environment;
    if (exitAfterFirstPaint)
        environment.push_back("ORVANE_EXIT_AFTER_FIRST_PAINT=1");
    std::vector<char *> env;
    for (const std::string &item : environment)
        env.push_back(const_cast<char *>(item.c_str()));
    env.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};

    Child child;
    child.started = Clock::now();
    const int spawned = posix_spawn(&child.pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return std::nullopt;
    }
    child.output = pipeEnds[0];
    return child;
}

struct FirstPaint
{
    double wallMs = 0;
    double mainMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
};

double milliseconds(const timeval &time)
{
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
}

// Starts the program and times it until it reports its first paint; nothing when it
// fails or takes longer than 30 s.
std::optional<FirstPaint> timeToFirstPaint(const Sandbox &sandbox, const std::string &program)
{
    const std::optional<Child> child = start(sandbox, program, true);
    if (!child)
        return std::nullopt;
    std::string output;
    std::optional<FirstPaint> result;
    pollfd reader{child->output, POLLIN, 0};
    while (poll(&reader, 1, 30000) > 0) {
        char buffer[256];
        const ssize_t count = read(child->output, buffer, sizeof buffer);
        if (count <= 0)
            break;
        output.append(buffer, static_cast<size_t>(count));
        const size_t line = output.find("first-paint ");
        if (!result && line != std::string::npos) {
            result = FirstPaint{};
            result->wallMs = std::chrono::duration<double, std::milli>(Clock::now() - child->started).count();
        }
    }
    close(child->output);
    if (!result)
        kill(child->pid, SIGKILL);
    int status = 0;
    rusage usage{};
    wait4(child->pid, &status, 0, &usage);
    if (!result || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    result->mainMs = std::atof(output.c_str() + output.find("first-paint ") + 12);
    result->cpuMs = milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime);
    result->peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return result;
}

// The resident memory of a running process in MB, from /proc.
std::optional<double> residentMb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes / 1024.0;
        }
        status.ignore(1 << 12, '\n');
    }
    return std::nullopt;
}

// Starts the program, lets it settle for kIdleAfter and reads its resident memory.
std::optional<double> idleMemory(const Sandbox &sandbox, const std::string &program)
{
    const std::optional<Child> child = start(sandbox, program, false);
    if (!child)
        return std::nullopt;
    std::this_thread::sleep_for(kIdleAfter);
    int status = 0;
    const bool stillRunning = waitpid(child->pid, &status, WNOHANG) == 0;
    const std::optional<double> resident = stillRunning ? residentMb(child->pid) : std::nullopt;
    if (stillRunning) {
        kill(child->pid, SIGTERM);
        waitpid(child->pid, &status, 0);
    }
    close(child->output);
    return resident;
}

void BM_StartupToFirstPaint(benchmark::State &state)
{
    const Sandbox sandbox;
    const std::string orvane = sandbox.program.string();
    const std::string bare = BARE_WINDOW_PROGRAM;
    if (!timeToFirstPaint(sandbox, bare) || !timeToFirstPaint(sandbox, orvane)) {
        state.SkipWithError("a program did not report its first paint (is there a display?)");
        return;
    }
    std::vector<FirstPaint> orvaneRuns;
    std::vector<FirstPaint> bareRuns;
    for (auto _ : state) {
        const std::optional<FirstPaint> bareRun = timeToFirstPaint(sandbox, bare);
        const std::optional<FirstPaint> orvaneRun = timeToFirstPaint(sandbox, orvane);
        if (!bareRun || !orvaneRun) {
            state.SkipWithError("a program did not report its first paint");
            return;
        }
        bareRuns.push_back(*bareRun);
        orvaneRuns.push_back(*orvaneRun);
        state.SetIterationTime(orvaneRun->wallMs / 1000.0);
    }
    const auto medianOf = [](const std::vector<FirstPaint> &runs, double FirstPaint::*field) {
        std::vector<double> values;
        for (const FirstPaint &run : runs)
            values.push_back(run.*field);
        return median(values);
    };
    state.counters["orvane_ms"] = medianOf(orvaneRuns, &FirstPaint::wallMs);
    state.counters["bare_ms"] = medianOf(bareRuns, &FirstPaint::wallMs);
    state.counters["gap_ms"] = state.counters["orvane_ms"] - state.counters["bare_ms"];
    state.counters["orvane_main_ms"] = medianOf(orvaneRuns, &FirstPaint::mainMs);
    state.counters["bare_main_ms"] = medianOf(bareRuns, &FirstPaint::mainMs);
    state.counters["orvane_cpu_ms"] = medianOf(orvaneRuns, &FirstPaint::cpuMs);
    state.counters["bare_cpu_ms"] = medianOf(bareRuns, &FirstPaint::cpuMs);
    state.counters["orvane_peak_mb"] = medianOf(orvaneRuns, &FirstPaint::peakMb);
    state.counters["bare_peak_mb"] = medianOf(bareRuns, &FirstPaint::peakMb);
}
BENCHMARK(BM_StartupToFirstPaint)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

void BM_IdleMemory(benchmark::State &state)
{
    const Sandbox sandbox;
    const std::string orvane = sandbox.program.string();
    const std::string bare = BARE_WINDOW_PROGRAM;
    std::vector<double> orvaneRuns;
    std::vector<double> bareRuns;
    for (auto _ : state) {
        const std::optional<double> bareMb = idleMemory(sandbox, bare);
        const std::optional<double> orvaneMb = idleMemory(sandbox, orvane);
        if (!bareMb || !orvaneMb) {
            state.SkipWithError("a program ended before it was measured (is there a display?)");
            return;
        }
        bareRuns.push_back(*bareMb);
        orvaneRuns.push_back(*orvaneMb);
    }
    state.counters["orvane_idle_mb"] = median(orvaneRuns);
    state.counters["bare_idle_mb"] = median(bareRuns);
    state.counters["gap_mb"] = median(orvaneRuns) - median(bareRuns);
}
BENCHMARK(BM_IdleMemory)->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
