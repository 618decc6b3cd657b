#pragma once
// The idle baseline: a forked process that only sleeps, one second at a time (Linux).
#include "bench/stage/thread_usage.h"

#include <csignal>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

namespace stage {

class bare_sleeper {
public:
    // Forked before the window, so that what the fork itself costs is not counted: read its usage
    // once it has slept.
    bare_sleeper()
        : m_pid{fork()} {
        if (m_pid != 0) return;
        for (;;) {
            const timespec second{1, 0};
            clock_nanosleep(CLOCK_MONOTONIC, 0, &second, nullptr);
        }
    }
    ~bare_sleeper() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    bare_sleeper(const bare_sleeper&) = delete;
    bare_sleeper& operator=(const bare_sleeper&) = delete;

    thread_usage usage() const { return usage_of(std::filesystem::path{"/proc"} / std::to_string(m_pid)); }

private:
    pid_t m_pid;
};

} // namespace stage
