#pragma once
// A JACK server of the test's own, and programs run beside it.
//
// jack_server starts `jackd -d dummy` under a server name of its own (JACK_DEFAULT_SERVER is set
// for this process and everything it starts), waits until a client can connect, and stops it by
// its process id. child runs a program with a pipe as its standard input and files for its output.
#include <chrono>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace jack_test {

using namespace std::chrono_literals;

class child {
public:
    // Starts the program; stdout and stderr go to files in `folder`, named after `tag`.
    child(const std::vector<std::string>& argv, const std::filesystem::path& folder, const std::string& tag);
    ~child(); // stops it if it still runs
    child(const child&) = delete;
    child& operator=(const child&) = delete;

    void write(const std::string& text);
    void close_input();
    // Waits until standard output holds the text; false after the timeout.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds timeout = 10s) const;
    // The exit status, or -1 when it had to be killed after the timeout (a hang).
    int wait(std::chrono::milliseconds timeout = 30s);
    void stop(); // SIGTERM, then SIGKILL if it does not go

    std::string output() const;
    std::string errors() const;

private:
    pid_t m_pid = -1;
    int m_input = -1;
    std::filesystem::path m_out, m_err;
};

class jack_server {
public:
    jack_server(); // the name, and a folder for logs; nothing started yet
    ~jack_server();
    void start(); // and wait until it answers; throws when it does not
    void stop();  // by its pid
    const std::string& name() const { return m_name; }
    const std::filesystem::path& folder() const { return m_folder; }

    // The full names of every port of the server that has the type of MIDI.
    std::vector<std::string> midi_ports() const;

private:
    std::string m_name;
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
};

// Whether this machine can run the tests (jackd is installed); the reason when it cannot.
std::string why_no_jack();

// The programs this build made, from the compile definitions of the tests.
std::string echo_peer_path();
std::string host_path();

} // namespace jack_test
