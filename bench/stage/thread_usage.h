#pragma once
// What the threads of a process cost while it idles (Linux): for each thread, the CPU time it ran
// (schedstat, in nanoseconds, where stat counts only clock ticks) and how often it went to sleep
// and was woken (voluntary context switches).
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace stage {

struct thread_usage {
    std::uint64_t cpu_ns = 0;
    std::uint64_t wakeups = 0;
};

// One thread's, from its /proc folder; zero for a thread gone already.
inline thread_usage usage_of(const std::filesystem::path& task) {
    thread_usage usage;
    std::ifstream{task / "schedstat"} >> usage.cpu_ns;
    std::ifstream status{task / "status"};
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("voluntary_ctxt_switches:")) usage.wakeups = std::stoull(line.substr(24));
    return usage;
}

// Every thread of the process, by thread id.
inline std::map<pid_t, thread_usage> threads_of(pid_t pid) {
    std::map<pid_t, thread_usage> threads;
    std::error_code error;
    const auto tasks = std::filesystem::path{"/proc"} / std::to_string(pid) / "task";
    for (const auto& task : std::filesystem::directory_iterator{tasks, error})
        threads[static_cast<pid_t>(std::stol(task.path().filename().string()))] = usage_of(task.path());
    return threads;
}

// The threads' usage over a window: what each had at its end less what it had at its start (a
// thread born in the window counts from zero).
inline std::map<pid_t, thread_usage> usage_between(const std::map<pid_t, thread_usage>& start,
                                                   const std::map<pid_t, thread_usage>& end) {
    std::map<pid_t, thread_usage> used;
    for (const auto& [tid, usage] : end) {
        const auto before = start.find(tid);
        const thread_usage from = before == start.end() ? thread_usage{} : before->second;
        used[tid] = {usage.cpu_ns - from.cpu_ns, usage.wakeups - from.wakeups};
    }
    return used;
}

} // namespace stage
