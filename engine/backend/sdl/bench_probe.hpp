// SPDX-License-Identifier: MIT
// Start-up, CPU and memory figures of a windowed run, for bench/sdl/compare.sh; header-only so the bare SDL
// comparison program measures with exactly the same code. The variables carry the game's prefix (P_, see
// engine::GameInfo). Off unless P_BENCH_EXIT_AFTER_FRAMES is set:
//   P_BENCH_EXIT_AFTER_FRAMES=N  end the run after N presented frames and print one "bench" line
//   P_BENCH_WARMUP_FRAMES=W      CPU per frame is counted from frame W on (default 60)
//   P_BENCH_T0_NS=T              launch time (CLOCK_REALTIME, ns) for the time to the first present;
//                                without it, the time since the probe was made
//   P_BENCH_XVFB_PID=P           the display server's process: its CPU over the same frames as well
// The CPU of the audio device's thread (SDL's "SDLAudio..." thread, where the mixer mixes the music) is
// given apart as well, within the process's figure.
#pragma once
#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace engine::sdl {

class BenchProbe {
  public:
    explicit BenchProbe(const std::string& prefix) {
        auto var = [&prefix](const char* name) {
            return std::getenv(prefix.empty() ? name : (prefix + "_" + name).c_str());
        };
        if (const char* n = var("BENCH_EXIT_AFTER_FRAMES")) exit_after_ = std::strtoull(n, nullptr, 10);
        if (const char* w = var("BENCH_WARMUP_FRAMES")) warmup_ = std::strtoull(w, nullptr, 10);
        if (const char* t = var("BENCH_T0_NS")) t0_ns_ = std::strtoll(t, nullptr, 10);
        if (t0_ns_ == 0) t0_ns_ = now_ns();
        if (const char* p = var("BENCH_XVFB_PID")) server_ = std::atoi(p);
        if (warmup_ >= exit_after_ && exit_after_ > 0) warmup_ = 0;
        cpu_warm_ms_ = cpu_ms();
        server_warm_ms_ = server_cpu_ms();
        audio_warm_ms_ = audio_cpu_ms();
        wall_warm_ns_ = now_ns();
    }

    bool on() const { return exit_after_ > 0; }

    // After each present; true once the run should end.
    bool presented() {
        if (!on()) return false;
        ++frames_;
        if (frames_ == 1) first_present_ms_ = (now_ns() - t0_ns_) / 1e6;
        if (frames_ == warmup_) {
            cpu_warm_ms_ = cpu_ms();
            server_warm_ms_ = server_cpu_ms();
            audio_warm_ms_ = audio_cpu_ms();
            wall_warm_ns_ = now_ns();
        }
        return frames_ >= exit_after_;
    }

    // One line on standard error: bench first_present_ms=.. frames=.. cpu_ms_per_frame=.. maxrss_kb=..
    // xvfb_ms_per_frame=.. (0 without the server's process) audio_ms_per_frame=.. (0 without sound)
    void report(const char* who) const {
        if (!on()) return;
        uint64_t counted = frames_ > warmup_ ? frames_ - warmup_ : 0;
        double cpu = counted ? (cpu_ms() - cpu_warm_ms_) / counted : 0;
        double wall = counted ? (now_ns() - wall_warm_ns_) / 1e6 / counted : 0;
        double server = counted && server_ > 0 ? (server_cpu_ms() - server_warm_ms_) / counted : 0;
        double audio = counted ? (audio_cpu_ms() - audio_warm_ms_) / counted : 0;
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::fprintf(
            stderr,
            "bench who=%s first_present_ms=%.1f frames=%llu cpu_ms_per_frame=%.3f wall_ms_per_frame=%.3f "
            "maxrss_kb=%ld xvfb_ms_per_frame=%.3f audio_ms_per_frame=%.3f\n",
            who, first_present_ms_, static_cast<unsigned long long>(frames_), cpu, wall, ru.ru_maxrss, server,
            audio);
    }

  private:
    static int64_t now_ns() {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
    }
    static double cpu_ms() {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
               (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
    }

    // The server's time on a CPU, all its threads, from /proc/PID/task/*/schedstat: exact, where the clock
    // ticks of /proc/PID/stat come in steps of 10 ms, coarser than all the server does over a menu run.
    double server_cpu_ms() const {
        if (server_ <= 0) return 0;
        char dir[64];
        std::snprintf(dir, sizeof dir, "/proc/%d/task", server_);
        return tasks_cpu_ms(dir, nullptr);
    }

    // Time on a CPU of this process's audio threads (SDL's "SDLAudio..." threads).
    static double audio_cpu_ms() { return tasks_cpu_ms("/proc/self/task", "SDLAudio"); }

    // The summed time on a CPU of the threads in `task_dir` whose name starts with `prefix` (all: nullptr).
    static double tasks_cpu_ms(const char* task_dir, const char* prefix) {
        DIR* tasks = opendir(task_dir);
        if (!tasks) return 0;
        double ms = 0;
        while (const dirent* e = readdir(tasks)) {
            if (e->d_name[0] == '.') continue;
            char path[400];
            std::FILE* f = nullptr;
            if (prefix) {
                char name[32] = {};
                std::snprintf(path, sizeof path, "%s/%s/comm", task_dir, e->d_name);
                if (!(f = std::fopen(path, "r"))) continue;
                const bool match =
                    std::fgets(name, sizeof name, f) && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
                std::fclose(f);
                if (!match) continue;
            }
            std::snprintf(path, sizeof path, "%s/%s/schedstat", task_dir, e->d_name);
            if (!(f = std::fopen(path, "r"))) continue;
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) ms += static_cast<double>(ns) / 1e6;
            std::fclose(f);
        }
        closedir(tasks);
        return ms;
    }

    int server_ = 0;
    double server_warm_ms_ = 0, audio_warm_ms_ = 0;
    uint64_t exit_after_ = 0, warmup_ = 60, frames_ = 0;
    int64_t t0_ns_ = 0, wall_warm_ns_ = 0;
    double first_present_ms_ = 0, cpu_warm_ms_ = 0;
};

}  // namespace engine::sdl
