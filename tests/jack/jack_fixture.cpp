/*
 * Runs a private jackd and helper programs as child processes of the test. Both classes launch
 * through start_process, keep the pid in m_pid, and end it through terminate, which polls
 * wait_pid; -1 in m_pid means there is nothing left to signal. Output travels through files, which
 * are read again on every query. A jack_server must exist before a JACK client meant for it is
 * opened, because its constructor sets the environment variable that selects the server.
 */
#include "tests/jack/jack_fixture.h"

#include <libremidi/backends/jack/error_domain.hpp>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace jack_test {
namespace {

// A file that can't be opened reads as empty, so polling may begin before the child has created
// it.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in{path};
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Status, or -1 when it still ran when the time was up.
int wait_pid(pid_t pid, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -2;
        if (std::chrono::steady_clock::now() >= until) return -1;
        std::this_thread::sleep_for(10ms);
    }
}

// fork and exec, the child's standard streams set up as asked. The child gets SIGTERM when this
// process dies, however it dies: a server or peer never outlives its test.
pid_t start_process(const std::vector<std::string>& argv, int in_fd, const char* in_path,
                    const char* out_path, const char* err_path, bool search_path) {
    // Built before the fork, since allocating in the child could deadlock on a lock another thread
    // held.
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // In the child, async-signal-safe calls only.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come.
    if (getppid() != parent) _exit(127);
    const int in = in_fd >= 0 ? in_fd : open(in_path, O_RDONLY);
    const int out = open(out_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int err = err_path ? open(err_path, O_WRONLY | O_CREAT | O_APPEND, 0644) : out;
    if (in < 0 || out < 0 || err < 0) _exit(127);
    // The duplicates lose close-on-exec, so the pipe's read end survives exec as descriptor 0.
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (search_path)
        execvp(args[0], args.data());
    else
        execv(args[0], args.data());
    _exit(127);
}

// JACK drops what a client late for its cycle sent; under ThreadSanitizer every cycle is slower,
// so the server gets longer ones.
#if defined(__SANITIZE_THREAD__)
constexpr const char* period_frames = "2048";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
// At 48000 Hz, 2048 frames last about 42.7 ms, against 5.3 ms for 256.
constexpr const char* period_frames = "2048";
#else
constexpr const char* period_frames = "256";
#endif
#else
constexpr const char* period_frames = "256";
#endif

// Needs a positive pid: kill with 0 or -1 would signal whole groups of processes. It also reaps
// the child, and can block for about 10 s.
void terminate(pid_t pid) {
    kill(pid, SIGTERM);
    if (wait_pid(pid, 5s) == -1) {
        kill(pid, SIGKILL);
        (void)wait_pid(pid, 5s);
    }
}

} // namespace

child::child(const std::vector<std::string>& argv, const std::filesystem::path& folder,
             const std::string& tag)
    : m_out{folder / (tag + ".out")}
    , m_err{folder / (tag + ".err")} {
    int pipe_fds[2];
    // Close-on-exec keeps programs started later from inheriting the write end, which would hold
    // back end-of-file after close_input.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error{"pipe failed"};
    m_input = pipe_fds[1];
    // start_process appends, so an earlier run's text would otherwise satisfy wait_for_output at
    // once.
    std::filesystem::remove(m_out);
    std::filesystem::remove(m_err);
    m_pid = start_process(argv, pipe_fds[0], nullptr, m_out.c_str(), m_err.c_str(), false);
    close(pipe_fds[0]);
    if (m_pid < 0) throw std::runtime_error{"cannot start " + argv.front()};
}

child::~child() {
    close_input();
    if (m_pid > 0) terminate(m_pid);
}

void child::write(const std::string& text) {
    if (m_input >= 0) (void)!::write(m_input, text.data(), text.size());
}

void child::close_input() {
    if (m_input >= 0) close(m_input);
    m_input = -1;
}

bool child::wait_for_output(const std::string& text, std::chrono::milliseconds timeout) const {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (output().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

int child::wait(std::chrono::milliseconds timeout) {
    // A program that reads until end-of-file would otherwise never exit.
    close_input();
    const int status = wait_pid(m_pid, timeout);
    if (status == -1) {
        terminate(m_pid);
        m_pid = -1;
        return -1;
    }
    // The pid is reaped and may be reused, so the destructor must not signal it.
    m_pid = -1;
    return status;
}

void child::stop() {
    close_input();
    if (m_pid > 0) terminate(m_pid);
    m_pid = -1;
}

std::string child::output() const {
    return read_file(m_out);
}

std::string child::errors() const {
    return read_file(m_err);
}

jack_server::jack_server() {
    static std::atomic<int> count{0};
    // The pid separates test processes and the counter separates servers within one: the second in
    // process 4242 is norva-test-4242-2.
    m_name = "norva-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    m_folder = std::filesystem::temp_directory_path() / m_name;
    std::filesystem::create_directories(m_folder);
    setenv("JACK_DEFAULT_SERVER", m_name.c_str(), 1);
}

jack_server::~jack_server() {
    stop();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void jack_server::start() {
    stop();
    const std::string log = (m_folder / "jackd.log").string();
    m_pid = start_process({"jackd", "-n", m_name, "-d", "dummy", "-r", "48000", "-p", period_frames}, -1,
                          "/dev/null", log.c_str(), nullptr, true);
    if (m_pid < 0) throw std::runtime_error{"cannot start jackd"};

    // Answers once a client can open on it.
    const auto until = std::chrono::steady_clock::now() + 15s;
    for (;;) {
        jack_status_t status{};
        // JackNoStartServer stops the library from launching a server itself, so success means
        // ours answered.
        if (jack_client_t* probe = jack_client_open("norva-test-probe", JackNoStartServer, &status)) {
            jack_client_close(probe);
            return;
        }
        const bool exited = wait_pid(m_pid, 0ms) != -1;
        if (exited || std::chrono::steady_clock::now() >= until) {
            // Already reaped by wait_pid, so stop must not signal it.
            if (exited) m_pid = -1;
            stop();
            throw std::runtime_error{
                std::string{exited ? "jackd exited" : "jackd did not answer within 15 s"} + "; its log:\n" +
                read_file(log)};
        }
        std::this_thread::sleep_for(50ms);
    }
}

void jack_server::stop() {
    if (m_pid > 0) terminate(m_pid);
    m_pid = -1;
}

std::vector<std::string> jack_server::midi_ports() const {
    std::vector<std::string> names;
    jack_status_t status{};
    jack_client_t* client = jack_client_open("norva-test-lister", JackNoStartServer, &status);
    if (!client) return names;
    // Flags of 0 select both inputs and outputs, of every client.
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, 0)) {
        for (int i = 0; ports[i]; ++i)
            names.emplace_back(ports[i]);
        jack_free(ports);
    }
    jack_client_close(client);
    return names;
}

std::string why_no_jack() {
    if (std::system("command -v jackd >/dev/null 2>&1") != 0)
        return "jackd is not installed (Debian package jackd2)";
    return {};
}

std::string echo_peer_path() {
    return NORVA_JACK_ECHO;
}

std::string host_path() {
    return NORVA_HOST;
}

} // namespace jack_test
