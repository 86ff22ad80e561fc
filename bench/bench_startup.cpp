// Start-up as a user meets it: from starting the client's process to its first painted window, and
// the memory it holds then and when it sits idle after logging in, each against a bare Qt window
// started the same way in the same run. The two programs are launched in turn, every launch with a
// fresh profile, so that both meet the same machine; the figures are the medians of the launches.
//
// Each program is launched with HALVENOR_QUIT_AFTER_START and reports its resident size itself
// (the client once its main window has painted, or a second after the log-in); the time is taken
// here, from just before the process is started to the moment its report arrives, so it holds the
// loading and relocating of the program and its libraries as well.
//
// Counters of BM_StartupAgainstBareWindow: client_ms and bare_ms (process start to the first
// painted window), times_bare_window (their ratio), client_rss_kb and bare_rss_kb (resident size
// at that moment), rss_times_bare_window, and client_from_main_ms / bare_from_main_ms (the same
// start measured inside each program, from main()). The client starts as a new user does: no
// server address yet, so its window comes with the first-start dialog over it. text_window_ms,
// text_times_bare_window and text_rss_times_bare_window: the bare window with one line of text,
// launched in the same turns; the part of the client's ratios that any window showing text pays.
// Counters of BM_InstalledAgainstBuildFolder: installed_ms and build_folder_ms (the client unpacked
// from this tree's package, and the build folder's own) and times_build_folder.
// Counters of BM_IdleAfterLoginAgainstBareWindow: login_rss_kb (the client a second after the test
// server accepted its saved account), bare_rss_kb and rss_times_bare_window. It is skipped with
// a message when the test server program is not built.
#include "bench/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path benchFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }
std::string clientPath() { return (benchFolder().parent_path() / "bin" / "halvenor").string(); }
std::string bareWindowPath() { return (benchFolder() / "halvenor-bare-window").string(); }
std::string testServerPath() { return (benchFolder().parent_path() / "bin" / "halvenor-test-peer").string(); }

// A running child process with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    int out = -1;
    std::string text;

    // Starts program with the arguments and this process's environment, less the variables
    // named in `drop`, plus `extra`.
    bool Start(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& drop, const std::vector<std::string>& extra)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) {
            const bool dropped = std::any_of(drop.begin(), drop.end(), [e](const std::string& name) {
                return std::strncmp(*e, name.c_str(), name.size()) == 0 && (*e)[name.size()] == '=';
            });
            if (!dropped)
                envStrings.emplace_back(*e);
        }
        envStrings.insert(envStrings.end(), extra.begin(), extra.end());
        std::vector<char*> envp;
        for (std::string& s : envStrings)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = {program};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (rc != 0) {
            close(fds[0]);
            pid = -1;
            return false;
        }
        out = fds[0];
        return true;
    }

    // Reads until a whole line holding `marker` has arrived (true), the output ends or the time
    // runs out (false).
    bool WaitForLine(const char* marker, int timeoutMs)
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const size_t at = text.find(marker);
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{out, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = read(out, buffer, sizeof buffer);
            if (n <= 0)
                return false;
            text.append(buffer, size_t(n));
        }
    }

    // Reads what is left and waits for the exit; true when the program ended with code 0.
    bool Finish(int timeoutMs)
    {
        WaitForLine("\x01", timeoutMs);  // a marker no program prints: reads to the end
        if (out >= 0)
            close(out);
        out = -1;
        // The output ends a moment before the process has ended.
        int status = 0;
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return false;
            }
            usleep(1000);
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The number after `key` in the line holding `marker`.
    double Value(const char* marker, const char* key) const
    {
        const size_t line = text.find(marker);
        const size_t at = line == std::string::npos ? line : text.find(key, line);
        return at == std::string::npos ? -1 : std::atof(text.c_str() + at + std::strlen(key));
    }
};

struct Launch {
    bool ok = false;
    double wallMs = 0;      // process start to the report
    double fromMainMs = 0;  // as the program measured it, from main()
    double rssKb = 0;
};

// One launch with a fresh profile folder of its own; `prepare` fills the profile before the start.
template <class Prepare>
Launch LaunchOnce(const std::string& program, const char* quitAfter, const char* marker, Prepare prepare,
                  const std::vector<std::string>& arguments = {})
{
    Launch r;
    char pattern[] = "/tmp/halvenor-bench-XXXXXX";
    const char* base = mkdtemp(pattern);
    if (!base)
        return r;
    const std::string profile = std::string(base) + "/profile/";
    fs::create_directories(profile + "Config");
    prepare(profile);
    Child child;
    const auto t0 = Clock::now();
    // The desktop's configuration folder is the launch's own too: a new profile starts with the
    // desktop session, and its autostart entry must not land among the user's own.
    std::vector<std::string> args = {"-cfg_" + profile};
    args.insert(args.end(), arguments.begin(), arguments.end());
    if (child.Start(program, args,
                    {"QT_QPA_PLATFORM", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HALVENOR_QUIT_AFTER_START"},
                    {"QT_QPA_PLATFORM=offscreen", std::string("HALVENOR_QUIT_AFTER_START=") + quitAfter,
                     "XDG_DATA_HOME=" + std::string(base) + "/share", "XDG_CONFIG_HOME=" + std::string(base) + "/config"})) {
        const bool reported = child.WaitForLine(marker, 60000);
        const auto t1 = Clock::now();
        const bool ended = child.Finish(30000);
        if (reported && ended) {
            r.ok = true;
            r.wallMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
            r.fromMainMs = child.Value(marker, "-ms=");
            r.rssKb = child.Value(marker, "rss-kb=");
        }
    }
    fs::remove_all(base);
    return r;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct Series {
    std::vector<double> wallMs, fromMainMs, rssKb;
    void Add(const Launch& l)
    {
        wallMs.push_back(l.wallMs);
        fromMainMs.push_back(l.fromMainMs);
        rssKb.push_back(l.rssKb);
    }
};

void NoProfile(const std::string&) {}

void BM_StartupAgainstBareWindow(benchmark::State& state)
{
    for (const std::string& p : {clientPath(), bareWindowPath()})
        if (!fs::exists(p)) {
            state.SkipWithError(("not built: " + p).c_str());
            return;
        }
    Series client, bare, text;
    for (auto _ : state) {
        const Launch b = LaunchOnce(bareWindowPath(), "1", "startup-ms=", NoProfile);
        const Launch c = LaunchOnce(clientPath(), "1", "startup-ms=", NoProfile);
        const Launch t = LaunchOnce(bareWindowPath(), "1", "startup-ms=", NoProfile, {"-text"});
        if (!b.ok || !c.ok || !t.ok) {
            state.SkipWithError(!c.ok ? "the client did not start and quit cleanly" : "the bare window did not start");
            return;
        }
        state.SetIterationTime((b.wallMs + c.wallMs) / 1000);
        bare.Add(b);
        client.Add(c);
        text.Add(t);
    }
    const double clientMs = Median(client.wallMs), bareMs = Median(bare.wallMs);
    const double clientRss = Median(client.rssKb), bareRss = Median(bare.rssKb);
    state.counters["client_ms"] = clientMs;
    state.counters["bare_ms"] = bareMs;
    state.counters["times_bare_window"] = clientMs / bareMs;
    state.counters["client_rss_kb"] = clientRss;
    state.counters["bare_rss_kb"] = bareRss;
    state.counters["rss_times_bare_window"] = clientRss / bareRss;
    state.counters["client_from_main_ms"] = Median(client.fromMainMs);
    state.counters["bare_from_main_ms"] = Median(bare.fromMainMs);
    state.counters["text_window_ms"] = Median(text.wallMs);
    state.counters["text_times_bare_window"] = Median(text.wallMs) / bareMs;
    state.counters["text_rss_times_bare_window"] = Median(text.rssKb) / bareRss;
}
BENCHMARK(BM_StartupAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(15));

// The installed client against the build folder's: the build tree packaged the way CI packages it
// (scripts/package.sh --from-build), unpacked as dpkg does (dpkg-deb -x) into a scratch root, and
// the two clients started in turn, each launch with a fresh profile. Every folder and file of an
// unpacked package has the time it was unpacked or the package was made, not the build folder's:
// this measures that the skin's pack of decoded pictures still serves the installed copy.
// Counters: installed_ms, build_folder_ms (process start to the first painted window) and
// times_build_folder (their ratio). Skipped with a message when the tree cannot be packaged here.
void BM_InstalledAgainstBuildFolder(benchmark::State& state)
{
    const fs::path build = benchFolder().parent_path();
    char pattern[] = "/tmp/halvenor-bench-package-XXXXXX";
    const char* scratch = mkdtemp(pattern);
    if (!scratch) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const fs::path work(scratch);
    const std::string package = "bash '" HALVENOR_BENCH_SOURCE_DIR "/scripts/package.sh' --from-build '" + build.string()
                                + "' --out '" + (work / "deb").string() + "' >/dev/null 2>&1";
    fs::path deb;
    if (std::system(package.c_str()) == 0 && fs::exists(work / "deb")) {
        for (const auto& e : fs::directory_iterator(work / "deb"))
            if (e.path().extension() == ".deb")
                deb = e.path();
    }
    const std::string unpack = "dpkg-deb -x '" + deb.string() + "' '" + (work / "root").string() + "' 2>/dev/null";
    const std::string installed = (work / "root" / "usr" / "bin" / "halvenor").string();
    if (deb.empty() || std::system(unpack.c_str()) != 0 || !fs::exists(installed)) {
        fs::remove_all(work);
        state.SkipWithError("the build tree could not be packaged and unpacked (scripts/package.sh --from-build)");
        return;
    }
    Series fromPackage, fromBuild;
    for (auto _ : state) {
        const Launch i = LaunchOnce(installed, "1", "startup-ms=", NoProfile);
        const Launch b = LaunchOnce(clientPath(), "1", "startup-ms=", NoProfile);
        if (!i.ok || !b.ok) {
            state.SkipWithError(!i.ok ? "the installed client did not start and quit cleanly"
                                      : "the build folder's client did not start and quit cleanly");
            break;
        }
        state.SetIterationTime((i.wallMs + b.wallMs) / 1000);
        fromPackage.Add(i);
        fromBuild.Add(b);
    }
    fs::remove_all(work);
    if (fromPackage.wallMs.empty())
        return;
    const double installedMs = Median(fromPackage.wallMs), buildMs = Median(fromBuild.wallMs);
    state.counters["installed_ms"] = installedMs;
    state.counters["build_folder_ms"] = buildMs;
    state.counters["times_build_folder"] = installedMs / buildMs;
}
BENCHMARK(BM_InstalledAgainstBuildFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(15));

// A loopback port free at this moment.
int FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = -1;
    if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (s >= 0)
        close(s);
    return port;
}

void BM_IdleAfterLoginAgainstBareWindow(benchmark::State& state)
{
    for (const std::string& p : {clientPath(), bareWindowPath()})
        if (!fs::exists(p)) {
            state.SkipWithError(("not built: " + p).c_str());
            return;
        }
    if (!fs::exists(testServerPath())) {
        state.SkipWithError("the test server (halvenor-test-peer) is not built: the log-in is not measured");
        return;
    }
    const int port = FreePort();
    Child server;
    if (port <= 0 || !server.Start(testServerPath(), {std::to_string(port)}, {}, {})
        || !server.WaitForLine("test server on", 30000)) {
        if (server.pid > 0)
            kill(server.pid, SIGTERM);
        state.SkipWithError("the test server did not start");
        return;
    }
    // The server writes a line for every command it gets: read them away, or its pipe fills and
    // it stops answering.
    std::thread drain([fd = server.out] {
        char buffer[4096];
        while (read(fd, buffer, sizeof buffer) > 0) {
        }
    });
    // A returning user: the server's address and a saved account that logs in by itself.
    const std::string address = "127.0.0.1:" + std::to_string(port);
    int user = 0;
    Series client, bare;
    for (auto _ : state) {
        const std::string login = "bench" + std::to_string(user++);
        auto returningUser = [&](const std::string& profile) {
            std::ofstream(profile + "Config/Network.ini") << "[Main]\r\nServer_address=" << address << "\r\n";
            fs::create_directories(profile + "Config/Accounts");
            std::ofstream(profile + "Config/Accounts/Accounts.ini")
                << "[Accounts]\r\nCount=1\r\nCurrent=0\r\nHideWindow=1\r\n[Account_0]\r\nLogin=" << login
                << "\r\nSavePassword=1\r\nPassword=bench\r\n";
        };
        const Launch b = LaunchOnce(bareWindowPath(), "1", "startup-ms=", NoProfile);
        const Launch c = LaunchOnce(clientPath(), "login", "login-ms=", returningUser);
        if (!b.ok || !c.ok) {
            state.SkipWithError(b.ok ? "the client did not log in and quit cleanly" : "the bare window did not start");
            break;
        }
        state.SetIterationTime((b.wallMs + c.wallMs) / 1000);
        bare.Add(b);
        client.Add(c);
    }
    kill(server.pid, SIGTERM);
    drain.join();
    close(server.out);
    waitpid(server.pid, nullptr, 0);
    if (client.rssKb.empty())
        return;
    const double loginRss = Median(client.rssKb), bareRss = Median(bare.rssKb);
    state.counters["login_rss_kb"] = loginRss;
    state.counters["bare_rss_kb"] = bareRss;
    state.counters["rss_times_bare_window"] = loginRss / bareRss;
}
BENCHMARK(BM_IdleAfterLoginAgainstBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuringIterations(7));

}  // namespace
