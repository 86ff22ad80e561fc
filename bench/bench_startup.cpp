// Start-up of the client program with an empty profile, to its first shown window, against a bare
// Qt window started the same way in the same run: each program is launched with
// HALVENOR_QUIT_AFTER_START=1 and reports its own start-up time and resident size.
// Counters: startup_ms (inside the program, from main() to the first window), rss_kb (resident
// size at that moment); the client's run also gives both as multiples of the bare window's
// (times_bare_window, rss_times_bare_window). The iteration time is the launch-to-exit wall time.
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string programPath()
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path().parent_path() / "bin" / "halvenor").string();
}

std::string bareWindowPath()
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    return (self.parent_path() / "halvenor-bare-window").string();
}

// The bare window's averages, for the client's run that follows it.
double g_bareMs = 0, g_bareRssKb = 0;

struct LaunchResult {
    bool ok = false;
    double startupMs = 0;
    double rssKb = 0;
};

LaunchResult launchOnce(const std::string& program, const std::string& profile, const std::string& dataHome)
{
    LaunchResult r;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return r;
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0 && std::strncmp(*e, "XDG_DATA_HOME=", 14) != 0)
            envStrings.emplace_back(*e);
    }
    envStrings.emplace_back("QT_QPA_PLATFORM=offscreen");
    envStrings.emplace_back("HALVENOR_QUIT_AFTER_START=1");
    envStrings.emplace_back("XDG_DATA_HOME=" + dataHome);
    std::vector<char*> envp;
    for (std::string& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string cfg = "-cfg_" + profile + "/";
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), cfg.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return r;
    }
    std::string out;
    char buffer[512];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
        out.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long ms = 0, rss = 0;
    const size_t at = out.find("startup-ms=");
    if (at != std::string::npos && std::sscanf(out.c_str() + at, "startup-ms=%lld rss-kb=%lld", &ms, &rss) == 2) {
        r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        r.startupMs = double(ms);
        r.rssKb = double(rss);
    }
    return r;
}

void StartupToFirstWindow(benchmark::State& state, const std::string& program, bool bare)
{
    if (!std::filesystem::exists(program)) {
        state.SkipWithError("the program is not built");
        return;
    }
    double totalMs = 0, totalRss = 0;
    int runs = 0;
    for (auto _ : state) {
        // Every launch gets a fresh, empty profile.
        char tmpl[] = "/tmp/halvenor-bench-XXXXXX";
        const char* base = mkdtemp(tmpl);
        if (!base) {
            state.SkipWithError("no temporary folder");
            return;
        }
        const std::string profile = std::string(base) + "/profile";
        std::filesystem::create_directories(profile);
        const auto t0 = std::chrono::steady_clock::now();
        const LaunchResult r = launchOnce(program, profile, std::string(base) + "/share");
        const auto t1 = std::chrono::steady_clock::now();
        std::filesystem::remove_all(base);
        if (!r.ok) {
            state.SkipWithError("the program did not start and quit cleanly");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        totalMs += r.startupMs;
        totalRss += r.rssKb;
        ++runs;
    }
    if (runs == 0)
        return;
    const double ms = totalMs / runs, rss = totalRss / runs;
    state.counters["startup_ms"] = ms;
    state.counters["rss_kb"] = rss;
    if (bare) {
        g_bareMs = ms;
        g_bareRssKb = rss;
    } else if (g_bareMs > 0 && g_bareRssKb > 0) {
        state.counters["times_bare_window"] = ms / g_bareMs;
        state.counters["rss_times_bare_window"] = rss / g_bareRssKb;
    }
}

void BM_StartupToFirstWindow_BareQt(benchmark::State& state)
{
    StartupToFirstWindow(state, bareWindowPath(), true);
}
BENCHMARK(BM_StartupToFirstWindow_BareQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(10));

void BM_StartupToFirstWindow(benchmark::State& state)
{
    StartupToFirstWindow(state, programPath(), false);
}
BENCHMARK(BM_StartupToFirstWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(10));

}  // namespace
